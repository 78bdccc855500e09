#pragma once

#include "platform/SystemServices.h"

#include <QList>

namespace pendril::test {

// Records the sounds and colour schemes asked for; Reduce Motion is whatever the test sets.
class FakeSystemServices : public SystemServices {
public:
    QList<Sound> sounds;
    QList<ColorScheme> schemes;
    bool reducesMotion = false;

    void play(Sound sound) override { sounds << sound; }
    bool reduceMotion() const override { return reducesMotion; }
    void setColorScheme(ColorScheme scheme) override { schemes << scheme; }
};

} // namespace pendril::test
