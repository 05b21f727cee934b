// The scan pages and the scan entry card offscreen over the composed
// services, clicked and keyed by objectName: typing a label offline to each
// verdict, a label and a fridge photo read against the loopback services,
// the entry card's tiles, and pictures in "current" light and "earth" dark.
#include "services/platform/app_lifecycle.h"
#include "support/screen_host.h"

#include "support/scan_photo_world.h"
#include "support/shown_text.h"

#include <QAccessible>
#include <QInputMethodEvent>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// openPage gets one of these paths together with an objectName, and the tests look up the same
// name later to tell whether the page is on show, as the Escape test does when it waits for
// labelScanScreen to vanish.
const QString kLabelFile = QStringLiteral("screens/scan/LabelScanScreen.qml");
const QString kFridgeFile = QStringLiteral("screens/scan/FridgeScanScreen.qml");

// The alerts a screen reader would announce now, by their text.
QStringList alerts(QQuickItem *item)
{
    // Walks the visual tree depth first, an item before its children. A null or hidden item yields
    // an empty list and its subtree is not entered, so an alert inside a hidden card does not
    // count as announced.
    QStringList found;
    if (!item || !item->isVisible())
        return found;
    // An item without an accessible interface gives null here. That item adds no text itself, but
    // the walk still goes on into its children, where an alert may sit below a plain layout item.
    if (QAccessibleInterface *a = QAccessible::queryAccessibleInterface(item);
        a && a->role() == QAccessible::AlertMessage)
        found << a->text(QAccessible::Name);
    for (QQuickItem *child : item->childItems())
        found << alerts(child);
    return found;
}

// Triggers the item the way assistive technology does, without mouse or key events. A failed
// ASSERT returns from this helper alone, so the calling test carries on and its next check has to
// notice that nothing changed.
void press(QQuickItem *item)
{
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(item);
    ASSERT_TRUE(a && a->actionInterface());
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// Bundles the offscreen window with short forms of the lookups and input the tests repeat. Mouse
// clicks go by objectName, while type() and key() go to the window and so reach whatever holds the
// focus; a test has to settle the focus before it types.
struct Host {
    ScreenHost screen;
    explicit Host(QSize size, const std::function<void(AppServices::RootOptions &)> &adjust = {})
        : screen(size, adjust)
    {
        // Accessibility is off until something asks for it. The tests load their pages after this
        // constructor has run, so the items are created with it on and alerts() and press() can
        // query them.
        QAccessible::setActive(true);
    }
    QQuickWindow *window() { return &screen.harness.view(); }
    QQuickItem *find(const QString &name) { return screen.find(name); }
    QQuickItem *waitFor(const QString &name) { return screen.clicks.waitFor(name); }
    bool click(const QString &name) { return screen.clicks.click(name); }
    QQuickItem *focused() { return window()->activeFocusItem(); }
    void type(const QString &text)
    {
        // toLatin1() turns a character outside Latin-1 into 0, so this suits plain text such as
        // "oats, gelatin". The emoji cases below commit their text through an input method event
        // instead.
        for (const QChar c : text)
            QTest::keyClick(window(), c.toLatin1());
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(window(), key, modifiers); }
    // Tab until the named item has the focus.
    bool tabTo(const QString &name, int limit = 30)
    {
        // The focus is checked before each Tab, so an item that already has it costs no key press.
        // With the default limit that makes up to 30 Tabs.
        for (int i = 0; i < limit; ++i) {
            if (focused() && focused()->objectName() == name)
                return true;
            key(Qt::Key_Tab);
        }
        // Covers the last Tab of the loop, which no check inside the loop has seen: with a limit
        // of 1 the loop checks, tabs once and ends, and the item reached is judged here.
        return focused() && focused()->objectName() == name;
    }
    // The field has to be on the page, because the result of find() is used without a null check.
    // The callers wait for label-scan-text first.
    QString labelText() { return find(QStringLiteral("label-scan-text"))->property("text").toString(); }
};

} // namespace

TEST(LabelScanScreen, TypedListsShowEachVerdictAndItsAnnouncement)
{
    // A fresh Host for each width, so that no text, focus or open page carries over from one size
    // to the next.
    for (const QSize size : {QSize(480, 1000), QSize(1280, 900), QSize(1920, 1000)}) {
        SCOPED_TRACE(size.width());
        Host host(size);
        ASSERT_TRUE(host.screen.loadPages());
        ASSERT_TRUE(host.screen.openPage(kLabelFile, QStringLiteral("labelScanScreen")));
        // Offline the page opens on the empty field, focused.
        QQuickItem *field = host.waitFor(QStringLiteral("label-scan-text"));
        ASSERT_TRUE(field);
        // The item can exist before it is given the focus. The typing further down goes to the
        // focused item, so the test stops here if the focus never arrives.
        ASSERT_TRUE(spinUntil([&] { return field->hasActiveFocus(); }));
        EXPECT_FALSE(host.find(QStringLiteral("labelPhotoInstead"))) << "no photo action without the feature";
        EXPECT_EQ(host.screen.text(QStringLiteral("labelScanCount")), QStringLiteral("0/8000"));

        struct Case {
            const char *text;
            const char *key;
            const char *title;
        };
        // One list per verdict: known plant ingredients, a list with two animal ones, and a
        // made-up word the classifier cannot know. The second column is the objectName that the
        // card is found by for that verdict.
        const Case cases[] = {
            {"Ingredients: water, sugar", "verdict-vegan", "Vegan"},
            {"Ingredients: oats, gelatin, whey, sugar", "verdict-notVegan", "Not vegan"},
            {"Ingredients: water, zorblax", "verdict-checkThese", "Check these"},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.key);
            field->setProperty("text", QString());
            // Waiting for the old card to go keeps the checks below from reading the previous
            // verdict. The field must also be empty, or the next list would be typed on to the end
            // of the last one.
            EXPECT_TRUE(spinUntil([&] { return !host.find(QStringLiteral("verdictDisclaimer")); })) << "no text, no card";
            host.type(QString::fromUtf8(c.text));
            ASSERT_TRUE(host.waitFor(QString::fromUtf8(c.key)));
            EXPECT_EQ(host.screen.text(QStringLiteral("verdictTitle")), QString::fromUtf8(c.title));
            // The title has to reach a screen reader too, so the same text is looked for among the
            // visible alerts and not just in the card's label.
            EXPECT_TRUE(alerts(host.screen.harness.root()).contains(QString::fromUtf8(c.title)));
            // Verdict and width are both part of the name, so the three verdicts at three widths
            // give nine separate pictures.
            host.screen.pictures(QStringLiteral("scan_label_%1_%2").arg(QString::fromUtf8(c.key)).arg(size.width()));
        }
        EXPECT_EQ(host.screen.warnings(), QString());
    }
}

// The field holds at most 8000 UTF-16 units: what goes in past that is
// dropped at the caret, a surrogate pair whole, and the verdict reads exactly
// what the field shows.
TEST(LabelScanScreen, TheFieldHoldsEightThousandUnitsAndNeverHalfAPair)
{
    Host host(QSize(800, 1000));
    ASSERT_TRUE(host.screen.loadPages());
    ASSERT_TRUE(host.screen.openPage(kLabelFile, QStringLiteral("labelScanScreen")));
    QQuickItem *field = host.waitFor(QStringLiteral("label-scan-text"));
    ASSERT_TRUE(field);
    // The named field wraps an inner editor. The caret position and the input method event belong
    // to that inner item, while the text is set and read on the wrapper.
    auto *area = field->property("input").value<QQuickItem *>();
    ASSERT_TRUE(area);
    // The state object holds the text that the verdict is worked out from. Comparing it as well as
    // the field shows that the two agree after a cut.
    QObject *state = host.screen.harness.root()->findChild<QObject *>(QStringLiteral("labelScanState"));
    ASSERT_TRUE(state);
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    // "Ingredients: " is 13 units long, so 7987 letters bring the text to exactly 8000.
    const QString full = QStringLiteral("Ingredients: ") + QString(8000 - 13, QLatin1Char('a'));
    struct Case {
        const char *name;
        QString before;
        int caret;
        QString typed;
        QString after;
    };
    // The room left decides each result. At 7999 units a pair would need 8001, so none of it goes
    // in. At 7998 the pair fills the field to 8000 and the "b" is dropped. At 7990 ten of the
    // twelve pasted characters fit. The second case puts the caret at 20 in a full field: the new
    // key is refused there, and the tail is not pushed out to make room for it.
    const Case cases[] = {
        {"a key at the end of a full field", full, 8000, QStringLiteral("x"), full},
        {"a key inside a full field", full, 20, QStringLiteral("x"), full},
        {"a pair one unit short of room", full.left(7999), 7999, face, full.left(7999)},
        {"a pair that fits, then a letter that does not", full.left(7998), 7998, face + QStringLiteral("b"),
         full.left(7998) + face},
        {"a paste cut to what fits", full.left(7990), 7990, QStringLiteral("0123456789ab"),
         full.left(7990) + QStringLiteral("0123456789")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        field->setProperty("text", c.before);
        // The starting text must have reached the state before the caret is placed, since a
        // position such as 7990 exists only once the text is that long.
        ASSERT_TRUE(spinUntil([&] { return state->property("text").toString() == c.before; }));
        area->forceActiveFocus(Qt::TabFocusReason);
        area->setProperty("cursorPosition", c.caret);
        // As a keyboard or a paste delivers it.
        QInputMethodEvent commit;
        // A commit string arrives in one piece at the caret, so the limit has to deal with several
        // characters at once and with both halves of a pair together.
        commit.setCommitString(c.typed);
        QCoreApplication::sendEvent(area, &commit);
        // On failure the length is printed rather than the text, which would be thousands of
        // letters.
        ASSERT_TRUE(spinUntil([&] { return state->property("text").toString() == c.after; }))
            << state->property("text").toString().size();
        EXPECT_EQ(host.labelText(), c.after);
        // The counter works in UTF-16 units, not in visible characters: 7998 units plus one emoji
        // read as 8000/8000.
        EXPECT_EQ(host.screen.text(QStringLiteral("labelScanCount")), QStringLiteral("%1/8000").arg(c.after.size()));
    }
    EXPECT_EQ(host.screen.warnings(), QString());
}

TEST(LabelScanScreen, TheWhyListOpensByMouseKeyboardAndScreenReader)
{
    Host host(QSize(800, 1200));
    ASSERT_TRUE(host.screen.loadPages());
    ASSERT_TRUE(host.screen.openPage(kLabelFile, QStringLiteral("labelScanScreen")));
    ASSERT_TRUE(host.waitFor(QStringLiteral("label-scan-text")));
    host.type(QStringLiteral("oats, gelatin"));
    ASSERT_TRUE(host.waitFor(QStringLiteral("verdict-notVegan")));
    // The rows start closed, so finding them after the click proves that the click opened them.
    EXPECT_FALSE(host.find(QStringLiteral("verdictRows")));

    ASSERT_TRUE(host.click(QStringLiteral("verdict-why")));
    ASSERT_TRUE(host.waitFor(QStringLiteral("verdictRows")));
    host.screen.pictures(QStringLiteral("scan_label_why_open"));

    // Tab leaves the field; Space on "Why" closes it again.
    ASSERT_TRUE(host.tabTo(QStringLiteral("verdict-why")));
    host.key(Qt::Key_Space);
    EXPECT_TRUE(spinUntil([&] { return !host.find(QStringLiteral("verdictRows")); }));
    // The steps alternate: the mouse opens the rows, Space closes them and the accessible press
    // opens them again. Each input therefore has a visible change to cause, and none can pass on
    // the state left by the one before.
    press(host.find(QStringLiteral("verdict-why")));
    EXPECT_TRUE(spinUntil([&] { return host.find(QStringLiteral("verdictRows")) != nullptr; }));
    EXPECT_EQ(host.labelText(), QStringLiteral("oats, gelatin")) << "Tab typed nothing into the list";
    EXPECT_EQ(host.screen.warnings(), QString());
}

TEST(LabelScanScreen, EscapeLeavesThePage)
{
    Host host(QSize(480, 800));
    ASSERT_TRUE(host.screen.loadPages());
    ASSERT_TRUE(host.screen.openPage(kLabelFile, QStringLiteral("labelScanScreen")));
    ASSERT_TRUE(host.waitFor(QStringLiteral("label-scan-text")));
    host.key(Qt::Key_Escape);
    // The page counts as left once its objectName can no longer be found. The wait allows for a
    // page that is still being removed when the key event returns.
    EXPECT_TRUE(spinUntil([&] { return host.find(QStringLiteral("labelScanScreen")) == nullptr; }));
}

TEST(FridgeScanScreen, TheNotVeganMarkSaysWhyOnHoverAndOnKeyboardFocus)
{
    Host host(QSize(800, 1000));
    ASSERT_TRUE(host.screen.loadPages());
    ASSERT_TRUE(host.screen.openPage(kFridgeFile, QStringLiteral("fridgeScanScreen")));
    QQuickItem *field = host.waitFor(QStringLiteral("fridgeItemField"));
    ASSERT_TRUE(field);
    ASSERT_TRUE(host.click(QStringLiteral("fridgeItemField")));
    // The click asks for the focus; the typing waits until the field really has it, because the
    // keys are sent to the window and not to the field.
    ASSERT_TRUE(spinUntil([&] { return field->hasActiveFocus(); }));
    // One entry with a comma becomes separate items on Return, which gives a list with one item
    // that is not vegan and one that is.
    host.type(QStringLiteral("chicken, tofu"));
    host.key(Qt::Key_Return);
    QQuickItem *mark = host.waitFor(QStringLiteral("fridgeNotVeganMark"));
    ASSERT_TRUE(mark) << "chicken carries the mark";
    const QString why = QStringLiteral("Not vegan, left out of recipes");
    // The search starts at the window's content item, not at the page, so that text shown above
    // the page, as a tooltip is, counts too.
    QQuickItem *content = host.window()->contentItem();
    // The explanation must be absent first, or finding it during the hover would prove nothing.
    EXPECT_FALSE(shownText(content, why));

    // Mouse events take window coordinates, so the middle of the mark is mapped from its own
    // coordinates to the scene.
    QTest::mouseMove(host.window(), mark->mapToScene(QPointF(mark->width() / 2, mark->height() / 2)).toPoint());
    EXPECT_TRUE(spinUntil([&] { return shownText(content, why); })) << "hover";
    // Moves the pointer to the bottom left corner, away from the mark. If the hover stayed on, the
    // text would still be showing and the focus check below could not tell which of the two had
    // brought it up.
    QTest::mouseMove(host.window(), QPoint(2, host.window()->height() - 2));
    EXPECT_TRUE(spinUntil([&] { return !shownText(content, why); }));

    ASSERT_TRUE(host.tabTo(QStringLiteral("fridgeNotVeganMark")));
    EXPECT_TRUE(spinUntil([&] { return shownText(content, why); })) << "keyboard focus";
    // The mark's accessible name must carry the same sentence, so a screen reader user hears the
    // reason without needing the popup text.
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(mark);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->text(QAccessible::Name), why);
    host.screen.pictures(QStringLiteral("scan_fridge_not_vegan_why"));
    host.key(Qt::Key_Tab);
    EXPECT_TRUE(spinUntil([&] { return !shownText(content, why); }));
    EXPECT_EQ(host.screen.warnings(), QString());
}

// Fixture for the photo tests with a signed-in user. The world supplies the options the Host is
// built from, then the file choosing and the sign-in. A test that needs a guest has to build its
// own world and Host, as ScanPhotoSignIn does, because SetUp signs in before any test body runs.
class ScanPhotoScreens : public testing::Test {
public:
    ScanPhotoWorld world;
    // Must stay declared after world: members are initialised in declaration order and this one
    // calls world.options(). Destruction runs the other way, so the window and its services go
    // while the world still exists.
    Host host{QSize(480, 1000), world.options()};

    void SetUp() override
    {
        // The world is prepared before the pages load, so that they start with the user signed in.
        // A failed ASSERT in SetUp keeps the test body from running.
        world.chooseFilesWith(host.screen.harness.channels());
        world.signIn(host.screen.harness.services());
        world.pick();
        ASSERT_TRUE(host.screen.loadPages());
    }
};

TEST_F(ScanPhotoScreens, ALabelPhotoGoesThroughTheDisclosureToItsVerdict)
{
    // The first list is what the label read returns and the second what the fridge read returns.
    // This test reads a label, so the second stays empty.
    world.answer({QStringLiteral("INGREDIENTS: oats, sugar, whey")}, {});
    ASSERT_TRUE(host.screen.openPage(kLabelFile, QStringLiteral("labelScanScreen")));
    ASSERT_TRUE(host.waitFor(QStringLiteral("scanHeroHeadline")));
    EXPECT_EQ(host.screen.text(QStringLiteral("scanHeroHeadline")),
              QStringLiteral("Choose a photo of the ingredient list"));
    host.screen.pictures(QStringLiteral("scan_label_hero"));

    ASSERT_TRUE(host.click(QStringLiteral("scanHeroButton")));
    ASSERT_TRUE(host.waitFor(QStringLiteral("scanDisclosureContinue")));
    EXPECT_FALSE(host.screen.text(QStringLiteral("scanDisclosureText")).isEmpty());
    host.screen.pictures(QStringLiteral("scan_label_disclosure"));
    // Escape dismisses it: nothing is read.
    host.key(Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return !host.find(QStringLiteral("scanDisclosureContinue")); }));
    // The counter shows whether the file chooser was opened. It is still 0 after the dismissed
    // disclosure and becomes 1 once Continue is clicked below.
    EXPECT_EQ(world.dialogs, 0);

    // A dismissed disclosure is not taken as consent: the same button has to bring it up again
    // before a photo is chosen.
    ASSERT_TRUE(host.click(QStringLiteral("scanHeroButton")));
    ASSERT_TRUE(host.click(QStringLiteral("scanDisclosureContinue")));
    ASSERT_TRUE(host.waitFor(QStringLiteral("verdict-notVegan")));
    EXPECT_EQ(world.dialogs, 1);
    EXPECT_EQ(host.screen.text(QStringLiteral("labelPhotoAgain")), QStringLiteral("Scan another label"));
    host.screen.pictures(QStringLiteral("scan_label_photo_result"));

    // Editing moves from the result to the typing field, which must hold the text as it was read,
    // capitals included, so that the user corrects it rather than typing it anew.
    ASSERT_TRUE(host.click(QStringLiteral("labelEdit")));
    ASSERT_TRUE(host.waitFor(QStringLiteral("label-scan-text")));
    EXPECT_EQ(host.labelText(), QStringLiteral("INGREDIENTS: oats, sugar, whey"));
    EXPECT_EQ(host.screen.warnings(), QString());
}

TEST_F(ScanPhotoScreens, AReadShowsOnlyItsProgressUntilCancelled)
{
    // The file chooser stays open until the read is cancelled; it is closed before the test
    // ends, so that no read is left waiting on a window that is gone.
    bool chooserClosed = false;
    // Takes over the file selector channel for this test, so that the photo request hangs for as
    // long as the test wants and the working view can be inspected.
    host.screen.harness.channels().setHandler(QString::fromLatin1(Channels::fileSelector),
                                              [this, &chooserClosed](QString, QVariant) -> QCoro::Task<QVariant> {
                                                  // The window's width serves as the switch: the
                                                  // coroutine sleeps here until the width changes,
                                                  // which the test brings about at its end.
                                                  co_await qCoro(host.window(), &QWindow::widthChanged);
                                                  chooserClosed = true;
                                                  co_return QVariantMap{};
                                              });
    ASSERT_TRUE(host.screen.openPage(kLabelFile, QStringLiteral("labelScanScreen")));
    // Goes through the typing view on purpose. The read then starts from there, and cancelling it
    // has to lead back to the field and not to the opening view.
    ASSERT_TRUE(host.click(QStringLiteral("labelTypeInstead")));
    ASSERT_TRUE(host.click(QStringLiteral("labelPhotoInstead")));
    ASSERT_TRUE(host.click(QStringLiteral("scanDisclosureContinue")));
    ASSERT_TRUE(host.waitFor(QStringLiteral("labelWorking")));
    EXPECT_EQ(host.screen.text(QStringLiteral("scanWorkingText")), QStringLiteral("Waiting for your photo"));
    EXPECT_TRUE(alerts(host.screen.harness.root()).contains(QStringLiteral("Waiting for your photo")));
    // While the read is pending the field is gone altogether, so the text cannot be edited under
    // it.
    EXPECT_FALSE(host.find(QStringLiteral("label-scan-text")));
    // A still spinner, so that the picture settles.
    host.find(QStringLiteral("scanSpinner"))->setProperty("running", false);
    host.screen.pictures(QStringLiteral("scan_label_working"));
    ASSERT_TRUE(host.click(QStringLiteral("scanCancel")));
    ASSERT_TRUE(host.waitFor(QStringLiteral("label-scan-text")));
    // One pixel more emits widthChanged and wakes the sleeping handler. The wait after it matters
    // because the handler writes to chooserClosed, a local of this test that has to outlive it.
    host.window()->setWidth(host.window()->width() + 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return chooserClosed; }));
    EXPECT_EQ(host.screen.warnings(), QString());
}

TEST(ScanPhotoSignIn, IsOfferedToAGuestWithTypingBesideIt)
{
    // Nobody signs in here. The photo feature comes from the same options as in the fixture, so
    // the sign-in offer is due to the missing account alone.
    ScanPhotoWorld world;
    Host host{QSize(480, 1000), world.options()};
    ASSERT_TRUE(host.screen.loadPages());
    ASSERT_TRUE(host.screen.openPage(kLabelFile, QStringLiteral("labelScanScreen")));
    ASSERT_TRUE(host.waitFor(QStringLiteral("scanSignInButton")));
    EXPECT_TRUE(alerts(host.screen.harness.root()).contains(QStringLiteral("Sign in to scan photos")));
    EXPECT_TRUE(host.find(QStringLiteral("labelTypeInsteadSignIn")));
    host.screen.pictures(QStringLiteral("scan_label_sign_in"));
    EXPECT_EQ(host.screen.warnings(), QString());
}

TEST_F(ScanPhotoScreens, AFridgeListIsTypedAndReadFromAPhotoIntoRecipeIdeas)
{
    // "Tofu" is capitalised here and typed in lower case below, which makes the duplicate check
    // ignore case.
    world.answer({}, {QStringLiteral("Tofu"), QStringLiteral("broccoli"), QStringLiteral("rice")});
    ASSERT_TRUE(host.screen.openPage(kFridgeFile, QStringLiteral("fridgeScanScreen")));
    ASSERT_TRUE(host.waitFor(QStringLiteral("scanHeroHeadline")));
    EXPECT_EQ(host.screen.text(QStringLiteral("scanHeroHeadline")),
              QStringLiteral("Choose a photo of your fridge or pantry"));
    host.screen.pictures(QStringLiteral("scan_fridge_hero"));

    ASSERT_TRUE(host.click(QStringLiteral("fridgeTypeInstead")));
    QQuickItem *field = host.waitFor(QStringLiteral("fridgeItemField"));
    ASSERT_TRUE(field);
    ASSERT_TRUE(spinUntil([&] { return field->hasActiveFocus(); }));
    host.type(QStringLiteral("chicken, tofu"));
    host.key(Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return host.find(QStringLiteral("fridgeItem")) != nullptr; }));
    // The field empties once its items are taken over, ready for the next entry.
    EXPECT_EQ(field->property("text").toString(), QString());

    ASSERT_TRUE(host.click(QStringLiteral("fridgePhoto")));
    ASSERT_TRUE(host.click(QStringLiteral("scanDisclosureContinue")));
    ASSERT_TRUE(host.waitFor(QStringLiteral("fridgeRecipe")));
    // Two items were typed and three read, but tofu is in both lists: 2 + 3 - 1 = 4 rows, namely
    // chicken, tofu, broccoli and rice.
    ASSERT_TRUE(spinUntil([&] {
        return host.screen.harness.root()->findChild<QObject *>(QStringLiteral("fridgeScanState"))
                   ->property("items").value<QAbstractItemModel *>()->rowCount() == 4;
    })) << "tofu was listed already";
    EXPECT_EQ(host.screen.text(QStringLiteral("fridgeRecipesHeading")), QStringLiteral("Recipe ideas"));
    // A recipe opens by keyboard.
    ASSERT_TRUE(host.tabTo(QStringLiteral("fridgeRecipeToggle"), 40));
    host.key(Qt::Key_Space);
    host.screen.pictures(QStringLiteral("scan_fridge_list"));
    // The window is resized with the list still in place, so both pictures show the same content
    // at two widths.
    host.window()->resize(1280, 1000);
    host.screen.pictures(QStringLiteral("scan_fridge_list_1280"));
    EXPECT_EQ(host.screen.warnings(), QString());
}

TEST(ScanEntryCard, OfflineOffersOnlyTheTypedEntry)
{
    Host host(QSize(480, 800));
    // The card is loaded alone on a small page. It needs the navigator around it, since its tiles
    // open further pages, and the binding, which passes the real width on to the theme.
    ASSERT_TRUE(host.screen.harness.loadInline(
        "import QtQuick\nimport Tamsel\n"
        "NavigatorView { id: pages; objectName: \"pages\"\n"
        "  Binding { target: TamselTheme; property: \"viewWidth\"; value: pages.width }\n"
        "  initialItem: Rectangle { color: TamselTheme.tms.background\n"
        "    ScanEntryCard { x: 16; y: 16; width: parent.width - 32 } } }\n"));
    ASSERT_TRUE(host.waitFor(QStringLiteral("scan-type")));
    EXPECT_FALSE(host.find(QStringLiteral("scan-label")));
    EXPECT_FALSE(host.find(QStringLiteral("scan-fridge")));
    // With no photo tiles beside it the typed entry names the whole task. Next to them it reads
    // "Type instead", as the following test checks.
    EXPECT_EQ(host.screen.text(QStringLiteral("scan-type")), QStringLiteral("Check an ingredient list"));
    host.screen.pictures(QStringLiteral("scan_entry_offline"));
    ASSERT_TRUE(host.tabTo(QStringLiteral("scan-type")));
    host.key(Qt::Key_Return);
    ASSERT_TRUE(host.waitFor(QStringLiteral("label-scan-text")));
    EXPECT_EQ(host.screen.warnings(), QString());
}

TEST_F(ScanPhotoScreens, TheEntryCardShowsAdmittedTilesStackedOrSideBySide)
{
    ASSERT_TRUE(host.screen.harness.loadInline(
        "import QtQuick\nimport Tamsel\n"
        "NavigatorView { id: pages; objectName: \"pages\"\n"
        "  Binding { target: TamselTheme; property: \"viewWidth\"; value: pages.width }\n"
        "  initialItem: Rectangle { color: TamselTheme.tms.background\n"
        "    ScanEntryCard { x: 16; y: 16; width: parent.width - 32 } } }\n"));
    for (const int width : {480, 1280}) {
        host.window()->resize(width, 700);
        QQuickItem *label = host.waitFor(QStringLiteral("scan-label"));
        QQuickItem *fridge = host.waitFor(QStringLiteral("scan-fridge"));
        ASSERT_TRUE(label && fridge);
        // The tiles share a row when their y is equal, and that must hold exactly at the wide
        // size. With 16 pixels of margin on both sides the card is 448 wide at 480, short of the
        // 460 two tiles need, and 1248 wide at 1280.
        ASSERT_TRUE(spinUntil([&] { return (fridge->y() == label->y()) == (width > 500); }))
            << "stacked below 460 for two tiles";
        host.screen.pictures(QStringLiteral("scan_entry_%1").arg(width));
    }
    EXPECT_EQ(host.screen.text(QStringLiteral("scan-type")), QStringLiteral("Type instead"));
    ASSERT_TRUE(host.click(QStringLiteral("scan-fridge")));
    ASSERT_TRUE(host.waitFor(QStringLiteral("fridgeScanScreen")));
    EXPECT_EQ(host.screen.warnings(), QString());
}
