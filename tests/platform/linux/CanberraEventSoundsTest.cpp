#include "platform/linux/CanberraEventSounds.h"

#include <gtest/gtest.h>

using namespace pendril;

TEST(CanberraEventSounds, TheLibraryIsOpenedAtTheFirstSoundAndItsAbsenceIsTheAnswer)
{
    int loads = 0;
    const QString missing = QStringLiteral("libcanberra.so.0: cannot open shared object file");
    CanberraEventSounds without([&] {
        ++loads;
        return CanberraEventSounds::Loaded(missing);
    });
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(without.play(QStringLiteral("complete")), missing);
    EXPECT_EQ(loads, 1);
    EXPECT_FALSE(without.hasLoadedLibrary());

    // The system's library: not opened until a sound is asked for (which may or may not be
    // heard on this machine).
    CanberraEventSounds system;
    EXPECT_FALSE(system.hasLoadedLibrary());
    system.play(QStringLiteral("complete"));
    EXPECT_TRUE(system.hasLoadedLibrary());
}
