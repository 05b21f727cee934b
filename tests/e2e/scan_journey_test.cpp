// The scan pages in the real app, opened from the scan entry card at the top
// of the Discover tab: an ingredient list typed offline by mouse and by
// keyboard alone, and, against the loopback game server and photo reading
// service, a label photo read to its verdict and a fridge photo read into a
// list with recipe ideas.
#include "support/app_harness.h"

#include "support/focus_walk.h"
#include "support/quiz_clicks.h"
#include "support/scan_photo_world.h"
#include "support/test_util.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using FocusWalk::focusedName;
using FocusWalk::key;
using FocusWalk::tabTo;

namespace {

// Each character becomes its own key press, sent to the window and not to a named field. Whatever
// holds focus receives it, so callers wait for the field to take focus first. The text must stay
// within Latin-1: toLatin1 gives 0 for a character outside it.
void type(QQuickWindow *window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// Reads the text as it stands at this moment, without waiting. An item that is not found gives an
// empty string, just as an item with no text does, so callers first wait for something on the same
// view.
QString textOf(AppHarness &app, const QString &name)
{
    QQuickItem *item = app.find(name);
    return item ? item->property("text").toString() : QString();
}

} // namespace

TEST(ScanJourney, AnIngredientListTypedOfflineByMouse)
{
    AppHarness app({}, QSize(1280, 800));
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.click(QStringLiteral("welcome_skip")));
    ASSERT_TRUE(app.click(QStringLiteral("tab_discover")));
    // This wait comes before the check for no photo entry: on a card that had not shown yet, that
    // check would pass without proving anything.
    ASSERT_NE(app.waitFor(QStringLiteral("scan-type")), nullptr);
    EXPECT_EQ(app.find(QStringLiteral("scan-label")), nullptr) << "the default build reads no photos";
    EXPECT_EQ(textOf(app, QStringLiteral("scan-type")), QStringLiteral("Check an ingredient list"));

    ASSERT_TRUE(app.click(QStringLiteral("scan-type")));
    QQuickItem *field = app.waitFor(QStringLiteral("label-scan-text"));
    ASSERT_TRUE(field);
    // Keys typed before the field has focus would go elsewhere, and the list would arrive cut
    // short.
    ASSERT_TRUE(spinUntil([&] { return field->hasActiveFocus(); }));
    type(&app.view(), QStringLiteral("Ingredients: oats, sugar, honey"));
    // No button is pressed after typing: the verdict has to follow from the text alone. Honey is
    // on this list.
    ASSERT_NE(app.waitFor(QStringLiteral("verdict-notVegan")), nullptr);
    EXPECT_EQ(textOf(app, QStringLiteral("verdictTitle")), QStringLiteral("Not vegan"));
    ASSERT_TRUE(app.click(QStringLiteral("verdict-why")));
    ASSERT_NE(app.waitFor(QStringLiteral("verdictRows")), nullptr);
    app.screenshot(QStringLiteral("scan_journey_typed_not_vegan"));

    ASSERT_TRUE(app.click(QStringLiteral("appBarBack")));
    EXPECT_TRUE(app.waitUntilGone(QStringLiteral("labelScanScreen")));
    // Read last, so that warnings raised while leaving the page count too.
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
}

TEST(ScanJourney, AnIngredientListTypedOfflineByKeyboardAlone)
{
    AppHarness app({}, QSize(480, 900));
    ASSERT_TRUE(app.start());
    // All input from here on is by key, so the window asks to be active before the first Tab.
    app.view().requestActivate();
    QQuickWindow *window = &app.view();
    // Each control is waited for before the walk to it, since Tab cannot reach one that has not
    // been created yet.
    ASSERT_NE(app.waitFor(QStringLiteral("welcome_skip")), nullptr);
    ASSERT_TRUE(tabTo(window, QStringLiteral("welcome_skip")));
    key(window, Qt::Key_Return);
    ASSERT_NE(app.waitFor(QStringLiteral("tab_discover")), nullptr);
    ASSERT_TRUE(tabTo(window, QStringLiteral("tab_discover")));
    key(window, Qt::Key_Return);
    ASSERT_NE(app.waitFor(QStringLiteral("scan-type")), nullptr);
    ASSERT_TRUE(tabTo(window, QStringLiteral("scan-type")));
    key(window, Qt::Key_Return);

    ASSERT_NE(app.waitFor(QStringLiteral("label-scan-text")), nullptr);
    // No tabTo here: the page itself must give the field focus when it opens.
    ASSERT_TRUE(spinUntil([&] { return focusedName(window) == QStringLiteral("label-scan-text"); }));
    type(window, QStringLiteral("water, tofu"));
    ASSERT_NE(app.waitFor(QStringLiteral("verdict-vegan")), nullptr);
    // Tab leaves the field for the "Why" list; Space opens it.
    ASSERT_TRUE(tabTo(window, QStringLiteral("verdict-why")));
    key(window, Qt::Key_Space);
    ASSERT_NE(app.waitFor(QStringLiteral("verdictRows")), nullptr);
    app.screenshot(QStringLiteral("scan_journey_keyboard_vegan"));
    // One press leaves the whole page, even with the "Why" list open.
    key(window, Qt::Key_Escape);
    EXPECT_TRUE(app.waitUntilGone(QStringLiteral("labelScanScreen")));
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
}

TEST(ScanJourney, ALabelPhotoAndAFridgePhotoReadToTheEnd)
{
    // Declared before the app, so it is destroyed after it: the app runs on options taken from
    // this world.
    ScanPhotoWorld world;
    AppHarness app({}, QSize(1280, 900));
    // The options go in before start, while the sign-in waits until after it because it works on
    // the running app's services.
    app.configure(world.options());
    ASSERT_TRUE(app.start());
    world.chooseFilesWith(app.channels());
    world.signIn(*app.services());
    world.pick();
    // Both replies are set up before either page opens: the label's text first, then the fridge's
    // foods. The made-up "zorblax" is what leads to the "check these" verdict, and oats and water
    // are the "everything else" of its summary.
    world.answer({QStringLiteral("INGREDIENTS: oats, zorblax, water")},
                 {QStringLiteral("Tofu"), QStringLiteral("broccoli"), QStringLiteral("rice")});
    ASSERT_TRUE(app.click(QStringLiteral("welcome_skip")));
    ASSERT_TRUE(app.click(QStringLiteral("tab_discover")));
    ASSERT_NE(app.waitFor(QStringLiteral("scan-label")), nullptr);
    ASSERT_NE(app.waitFor(QStringLiteral("scan-fridge")), nullptr);
    app.screenshot(QStringLiteral("scan_journey_entry_card"));

    // The label: the disclosure once, then the file, then its verdict.
    ASSERT_TRUE(app.click(QStringLiteral("scan-label")));
    ASSERT_TRUE(app.click(QStringLiteral("scanHeroButton")));
    ASSERT_TRUE(app.click(QStringLiteral("scanDisclosureContinue")));
    ASSERT_NE(app.waitFor(QStringLiteral("verdict-checkThese")), nullptr);
    EXPECT_EQ(world.dialogs, 1);
    EXPECT_EQ(textOf(app, QStringLiteral("verdictSummary")), QStringLiteral("Everything else looks vegan."));
    app.screenshot(QStringLiteral("scan_journey_label_photo"));
    ASSERT_TRUE(app.click(QStringLiteral("appBarBack")));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("labelScanScreen")));

    // The fridge: a photo's foods listed, then a recipe idea opened.
    ASSERT_TRUE(app.click(QStringLiteral("scan-fridge")));
    ASSERT_TRUE(app.click(QStringLiteral("scanHeroButton")));
    // The disclosure is met again here, although the label page's one was already accepted.
    ASSERT_TRUE(app.click(QStringLiteral("scanDisclosureContinue")));
    ASSERT_NE(app.waitFor(QStringLiteral("fridgeItem")), nullptr);
    ASSERT_NE(app.waitFor(QStringLiteral("fridgeRecipe")), nullptr);
    // The count runs on across both photos: 1 after the label, 2 after the fridge.
    EXPECT_EQ(world.dialogs, 2);
    ASSERT_TRUE(app.click(QStringLiteral("fridgeRecipeToggle")));
    app.screenshot(QStringLiteral("scan_journey_fridge_photo"));
    EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
}
