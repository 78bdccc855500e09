/*
 * Tests AppIdentity against a fake catalog that records every icon request. An icon is cached
 * under the exact id after a single catalog request, while the installed state is asked of the
 * catalog on every call. Unknown ids and a null generic icon still yield a non-null icon. An
 * identity whose catalog is null, or has been destroyed, treats every id as uninstalled and shares
 * one icon among all ids. The last test checks the list of common distractions.
 */
#include "app/AppIdentity.h"

#include "support/FakeAppCatalog.h"

#include <gtest/gtest.h>

#include <QSet>

#include <memory>

using namespace pendril;

namespace {

// An icon of its own, told apart from others by its cache key; never drawn, so these tests need
// no GUI application.
QIcon ownIcon(const char* file)
{
    return QIcon(QString::fromLatin1(file));
}

} // namespace

TEST(AppIdentity, AsksTheCatalogOncePerIdAndHandsOutTheSameIcon)
{
    test::FakeAppCatalog catalog;
    catalog.apps.insert(QStringLiteral("org.example.Editor"),
                        {QStringLiteral("Editor"), {}, true, ownIcon("/icons/editor.png")});
    AppIdentity identity(&catalog);

    const QIcon first = identity.icon(QStringLiteral("org.example.Editor"));
    const QIcon second = identity.icon(QStringLiteral("org.example.Editor"));

    // Two icon() calls but exactly one recorded request show that the second answer came from the
    // cache.
    EXPECT_EQ(catalog.iconRequests, QStringList{QStringLiteral("org.example.Editor")});
    // Matching cache keys show that the catalog's own icon is handed out, and the same one both
    // times.
    EXPECT_EQ(first.cacheKey(), catalog.apps.first().icon.cacheKey());
    EXPECT_EQ(second.cacheKey(), first.cacheKey());
    EXPECT_TRUE(identity.isInstalled(QStringLiteral("org.example.Editor")));
}

TEST(AppIdentity, IdsOfNoInstalledAppGetTheGenericIconCachedToo)
{
    const struct {
        const char* what;
        QString id;
    } cases[] = {
        {"an app without an app id", QStringLiteral("pid.12")},
        {"the empty id", QString()},
        {"an id no app has", QStringLiteral("org.example.Missing")},
        // The cache goes by the exact text: a letter-case variant is a different id.
        {"an installed id in other letter case", QStringLiteral("ORG.EXAMPLE.EDITOR")},
    };
    for (const auto& c : cases) {
        test::FakeAppCatalog catalog;
        catalog.apps.insert(QStringLiteral("org.example.Editor"),
                            {QStringLiteral("Editor"), {}, true, ownIcon("/icons/editor.png")});
        AppIdentity identity(&catalog);

        const QIcon first = identity.icon(c.id);
        const QIcon again = identity.icon(c.id);

        EXPECT_FALSE(first.isNull()) << c.what;
        EXPECT_EQ(first.cacheKey(), catalog.generic.cacheKey()) << c.what;
        EXPECT_EQ(again.cacheKey(), first.cacheKey()) << c.what;
        // Even the empty id and ids no app has are asked of the catalog exactly once, so misses
        // are cached as well.
        EXPECT_EQ(catalog.iconRequests, QStringList{c.id}) << c.what;
        EXPECT_FALSE(identity.isInstalled(c.id)) << c.what;
    }
}

TEST(AppIdentity, InstalledIsAskedAnewWhileTheIconKeepsItsFirstAnswer)
{
    test::FakeAppCatalog catalog;
    AppIdentity identity(&catalog);
    const QString id = QStringLiteral("org.example.Later");
    const QIcon before = identity.icon(id);
    EXPECT_FALSE(identity.isInstalled(id));

    // Installing the app after the first lookup changes isInstalled at once, yet the icon stays
    // the generic one cached before.
    catalog.apps.insert(id, {QStringLiteral("Later"), {}, true, ownIcon("/icons/later.png")});
    EXPECT_TRUE(identity.isInstalled(id));
    EXPECT_EQ(identity.icon(id).cacheKey(), before.cacheKey());

    catalog.apps.remove(id);
    EXPECT_FALSE(identity.isInstalled(id));
}

TEST(AppIdentity, AnEmptyIconFromTheCatalogBecomesTheGenericOne)
{
    test::FakeAppCatalog catalog;
    // A null generic icon from the catalog must still give a non-null result on the next line.
    catalog.generic = QIcon();
    AppIdentity identity(&catalog);

    const QIcon icon = identity.icon(QStringLiteral("org.example.Missing"));

    EXPECT_FALSE(icon.isNull());
}

TEST(AppIdentity, WithoutACatalogNothingIsInstalledAndEveryIconIsGeneric)
{
    auto catalog = std::make_unique<test::FakeAppCatalog>();
    catalog->apps.insert(QStringLiteral("chat"), {QStringLiteral("Chat"), {}});
    AppIdentity gone(catalog.get());
    // Resetting frees the catalog that gone was given, so both identities must answer as if no
    // catalog existed.
    catalog.reset();
    AppIdentity none(nullptr);

    for (AppIdentity* identity : {&gone, &none}) {
        EXPECT_FALSE(identity->isInstalled(QStringLiteral("chat")));
        const QIcon icon = identity->icon(QStringLiteral("chat"));
        EXPECT_FALSE(icon.isNull());
        // "other" getting the same cache key as "chat" shows that one icon serves every id.
        EXPECT_EQ(identity->icon(QStringLiteral("other")).cacheKey(), icon.cacheKey());
    }
}

TEST(AppIdentity, CommonDistractionsAreDistinctWellFormedAppIds)
{
    const QStringList& ids = AppIdentity::commonDistractions();
    ASSERT_FALSE(ids.isEmpty());
    for (const QString& id : ids) {
        EXPECT_TRUE(AppCatalog::isPlainID(id)) << id.toStdString();
    }
    // A set with the same size as the list proves that no id appears twice.
    EXPECT_EQ(QSet<QString>(ids.cbegin(), ids.cend()).size(), ids.size());
}
