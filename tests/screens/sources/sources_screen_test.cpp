// "Sources" offscreen over the composed services: the shipped bibliography
// at three widths, pictured in "current" light and "earth" dark; a small
// bibliography pressed by mouse, by keyboard and by a screen reader, each
// link through the host's URL launcher.
#include "services/storage/asset_store.h"
#include "support/focus_walk.h"
#include "support/recording_url_launcher.h"
#include "support/screen_host.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kSourcesFile = QStringLiteral("screens/sources/SourcesScreen.qml");

// Four entries, one for each case the test below needs: "paper" has only a doi, "agency" a plain
// url, "book" neither, and "hidden" has a url but verify false, which keeps it off the page.
// "hidden" is also the sole secondary entry, so that group's header must be missing too.
const char *kSmall = R"({
  "paper": {"label": "A Trial", "authors": "Ng A", "venue": "J Nutr", "doi": "10.1/trial",
            "strength": "primary", "verify": true},
  "agency": {"label": "Agency Page", "publisher": "Agency", "url": "https://agency.example/page",
             "strength": "gov_data", "verify": true},
  "book": {"label": "A Book Without A Link", "authors": "Book B", "publisher": "Press",
           "strength": "educational", "verify": true},
  "hidden": {"label": "Unchecked", "url": "https://example.org/u", "strength": "secondary", "verify": false}
})";

// The shipped asset folder with a small bibliography of its own: links to
// everything else, and a real file in place of "assets/references.json".
std::shared_ptr<AssetStore> smallBibliography(const QTemporaryDir &folder)
{
    const QDir shipped(AssetStore::libraryAssetsFolder());
    const QDir root(folder.path());
    for (const QString &top : shipped.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (top != QLatin1String("assets")) {
            QFile::link(shipped.filePath(top), root.filePath(top));
            continue;
        }
        // "assets" must be a real folder here: were it a link, writing references.json below would
        // land in the shipped folder.
        root.mkpath(top);
        const QDir inner(shipped.filePath(top));
        for (const QString &name : inner.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            // Linking this name too would make the open for writing follow the link and overwrite
            // the shipped bibliography.
            if (name != QLatin1String("references.json"))
                QFile::link(inner.filePath(name), root.filePath(top + QLatin1Char('/') + name));
        }
    }
    QFile bibliography(root.filePath(QStringLiteral("assets/references.json")));
    // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and so cannot
    // stand in a function that returns a store.
    EXPECT_TRUE(bibliography.open(QIODevice::WriteOnly));
    bibliography.write(kSmall);
    return std::make_shared<AssetStore>(folder.path());
}

} // namespace

TEST(SourcesScreen, TheShippedBibliographyReadsWellAtEveryWidth)
{
    ScreenHost host(QSize(480, 900));
    ASSERT_TRUE(host.loadPages()) << host.warnings().toStdString();
    ASSERT_TRUE(host.openPage(kSourcesFile, QStringLiteral("sourcesScreen")));
    // The wait comes first so that the loading item is looked for only once the groups are there.
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("sourcesHeader_primary")), nullptr);
    EXPECT_EQ(host.find(QStringLiteral("sourcesLoading")), nullptr);
    EXPECT_TRUE(host.text(QStringLiteral("sourcesIntroduction"))
                    .startsWith(QStringLiteral("Every Tamsel question names its source.")));

    // The groups stand in their fixed order down the page.
    qreal above = -1;
    // Each header must lie strictly below the one before; starting from -1 lets a first header at
    // scene y 0 pass.
    for (const char *strength : {"primary", "secondary", "gov_data", "educational", "tertiary"}) {
        QQuickItem *header = findItem(host.harness.view().contentItem(), QStringLiteral("sourcesHeader_") + strength);
        ASSERT_NE(header, nullptr) << strength;
        const qreal y = header->mapToScene(QPointF()).y();
        EXPECT_GT(y, above) << strength;
        above = y;
    }
    for (const int width : {480, 1280, 1920}) {
        host.harness.view().resize(width, 900);
        // A resize may reach the QML root only through the event loop, so measuring straight away
        // could read the old width. At 480 the window was made with that width already.
        ASSERT_TRUE(spinUntil([&] { return host.harness.root()->width() == width; }));
        QQuickItem *intro = host.find(QStringLiteral("sourcesIntroduction"));
        ASSERT_NE(intro, nullptr);
        // A reading column: at most 720 wide and centred.
        EXPECT_LE(intro->width(), 720);
        // Compares the left margin with the right one: a column 720 wide in a 1280 window would
        // start at 280 and leave 1280 - 280 - 720 = 280. One pixel of slack takes up rounding.
        const qreal left = intro->mapToScene(QPointF()).x();
        EXPECT_NEAR(left, width - left - intro->width(), 1.0) << width;
        host.pictures(QStringLiteral("sources_%1").arg(width));
    }
    // Read after the last width, so a warning raised at any of the three sizes fails the test.
    EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.warnings().toStdString();
}

TEST(SourcesScreen, ALinkOpensByMouseKeyboardAndScreenReaderAndAnEntryWithoutOneDoesNot)
{
    // Declared before the host so that it is destroyed after it: the folder is deleted with this
    // object, while the host's store is built on its path.
    QTemporaryDir folder;
    ScreenHost host(QSize(480, 900), {}, smallBibliography(folder));
    RecordingUrlLauncher browser(host.harness.channels());
    ASSERT_TRUE(host.loadPages()) << host.warnings().toStdString();
    ASSERT_TRUE(host.openPage(kSourcesFile, QStringLiteral("sourcesScreen")));
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("sourcesTile_paper")), nullptr);

    EXPECT_TRUE(host.text(QStringLiteral("sourcesIntroduction")).contains(QStringLiteral(" contains 3 entries ")));
    EXPECT_EQ(host.find(QStringLiteral("sourcesHeader_secondary")), nullptr);
    EXPECT_EQ(host.find(QStringLiteral("sourcesTile_hidden")), nullptr);
    EXPECT_EQ(host.text(QStringLiteral("sourcesCount_primary")), QStringLiteral("1"));
    EXPECT_EQ(host.text(QStringLiteral("sourcesSubtitle_paper")), QStringLiteral("Ng A · J Nutr"));
    EXPECT_NE(host.find(QStringLiteral("sourcesLinkIcon_agency")), nullptr);
    EXPECT_EQ(host.find(QStringLiteral("sourcesLinkIcon_book")), nullptr);

    // Mouse.
    ASSERT_TRUE(host.clicks.click(QStringLiteral("sourcesTile_paper")));
    ASSERT_TRUE(spinUntil([&] { return browser.launched.size() == 1; }));
    // The entry holds only the doi 10.1/trial, so this address has to be built from it.
    EXPECT_EQ(browser.launched.last(), QStringLiteral("https://doi.org/10.1/trial"));

    // Keyboard: Tab reaches the tile, Space presses it; the tile without a
    // link is not in the way.
    QQuickWindow *window = &host.harness.view();
    ASSERT_TRUE(FocusWalk::tabTo(window, QStringLiteral("sourcesTile_agency")));
    FocusWalk::key(window, Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return browser.launched.size() == 2; }));
    EXPECT_EQ(browser.launched.last(), QStringLiteral("https://agency.example/page"));
    const QList<QQuickItem *> round = FocusWalk::tabRound(window);
    for (QQuickItem *item : round)
        EXPECT_NE(FocusWalk::nameOf(item), QStringLiteral("sourcesTile_book"));

    // Screen reader: the tile is a named link whose press opens it.
    QQuickItem *paper = host.find(QStringLiteral("sourcesTile_paper"));
    QAccessibleInterface *tile = QAccessible::queryAccessibleInterface(paper);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->role(), QAccessible::Link);
    EXPECT_EQ(tile->text(QAccessible::Name), QStringLiteral("A Trial"));
    EXPECT_EQ(tile->text(QAccessible::Description), QStringLiteral("Ng A · J Nutr. Opens in your browser"));
    // Runs the press action directly, as assistive software does, with no mouse or key event
    // behind it.
    tile->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(spinUntil([&] { return browser.launched.size() == 3; }));
    EXPECT_EQ(browser.launched.last(), QStringLiteral("https://doi.org/10.1/trial"));
    QAccessibleInterface *header = QAccessible::queryAccessibleInterface(host.find(QStringLiteral("sourcesHeader_gov_data")));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->role(), QAccessible::Heading);
    EXPECT_EQ(header->text(QAccessible::Name), QStringLiteral("Government / agency data, 1 entry"));

    // The entry without a link takes no click.
    ASSERT_TRUE(host.clicks.click(QStringLiteral("sourcesTile_book")));
    ASSERT_TRUE(host.clicks.click(QStringLiteral("sourcesTile_agency")));
    // At least 4 rather than exactly 4 lets an unwanted extra launch end the wait too; mid(3)
    // drops the three launches already checked, so the comparison then shows the extra one.
    ASSERT_TRUE(spinUntil([&] { return browser.launched.size() >= 4; }));
    EXPECT_EQ(browser.launched.mid(3), QStringList{QStringLiteral("https://agency.example/page")});

    host.pictures(QStringLiteral("sources_small"));
    // Escape leaves the page.
    FocusWalk::key(window, Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return !host.find(QStringLiteral("sourcesScreen")); }));
    // Checked after the page has gone, so warnings raised while it closes count as well.
    EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.warnings().toStdString();
}
