// The question views by keyboard and by a screen reader's actions: every
// kind answered with Tab, Space, Enter and arrows alone; the rank rows moved
// by Ctrl+Up/Down and by their "Move up"/"Move down" actions, which the
// rows and the hint line tell; the slider moved by its actions and by a
// value set through its value interface; the answered options read with
// what they were, and out of the Tab chain.
#include "models/quiz/question.h"
#include "services/platform/system_appearance.h"
#include "support/focus_walk.h"
#include "support/qml_harness.h"
#include "support/question_view_fixture.h"
#include "support/quick_items.h"
#include "support/test_util.h"
#include "widgets/question/question_view_state.h"
#include "widgets/question/rank_question_state.h"
#include "widgets/question/slider_question_state.h"
#include "widgets/question/two_truths_lie_state.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QFile>
#include <QQuickItem>
#include <QSignalSpy>

#include <functional>

#include <gtest/gtest.h>

using FocusWalk::focusedName;
using FocusWalk::key;
using FocusWalk::tabTo;

namespace {

struct Fixture : QuestionViewFixture {
    explicit Fixture(const char *type) : QuestionViewFixture(type, QSize(480, 1000)) {}
    QQuickWindow *window() { return &harness.view(); }
    // Tabs to the named item and presses `k` there.
    bool pressOn(const QString &name, Qt::Key k = Qt::Key_Space)
    {
        if (!tabTo(window(), name))
            return false;
        key(window(), k);
        return true;
    }
    QString spoken(const QString &name) const
    {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item(name));
        return iface ? iface->text(QAccessible::Name) : QString();
    }
};

#define EXPECT_NO_QML_WARNINGS(f) EXPECT_TRUE((f).harness.warnings().isEmpty()) << (f).harness.warnings().join('\n').toStdString()

QStringList actionsOf(QQuickItem *item)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
    return iface && iface->actionInterface() ? iface->actionInterface()->actionNames() : QStringList();
}

void act(QQuickItem *item, const QString &action)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
    ASSERT_TRUE(iface && iface->actionInterface());
    iface->actionInterface()->doAction(action);
}

} // namespace

// Each kind answered by keys alone; what the keys give is the answer a click
// would have given, and the answered view takes no more keys.
TEST(QuestionKeyboard, EveryKindIsAnsweredByKeys)
{
    struct Case {
        const char *kind;
        std::function<void(Fixture &)> answer;
        std::function<void(Fixture &)> check;
    };
    const Case cases[] = {
        {"mcq",
         [](Fixture &f) { ASSERT_TRUE(f.pressOn(QStringLiteral("option_1"), Qt::Key_Return)); },
         [](Fixture &f) { EXPECT_EQ(f.outcome().selectedIndex(), 1); }},
        {"binary",
         [](Fixture &f) { ASSERT_TRUE(f.pressOn(QStringLiteral("option_1"), Qt::Key_Space)); },
         [](Fixture &f) { EXPECT_EQ(f.outcome().selectedIndex(), 1); }},
        {"two_truths_lie",
         [](Fixture &f) { ASSERT_TRUE(f.pressOn(QStringLiteral("statement_2"), Qt::Key_Enter)); },
         [](Fixture &f) {
             const auto *st = f.state<TwoTruthsLieState>(QStringLiteral("twoTruthsState"));
             EXPECT_EQ(f.outcome().selectedIndex(), st->order().at(2));
         }},
        {"rank",
         [](Fixture &f) { ASSERT_TRUE(f.pressOn(QStringLiteral("revealButton"), Qt::Key_Return)); },
         [](Fixture &f) {
             const auto *st = f.state<RankQuestionState>(QStringLiteral("rankState"));
             EXPECT_EQ(f.outcome().correctPositions(), st->correctPositions());
         }},
        {"slider",
         [](Fixture &f) {
             auto *st = f.state<SliderQuestionState>(QStringLiteral("sliderState"));
             const double start = st->value();
             ASSERT_TRUE(tabTo(f.window(), QStringLiteral("slider")));
             for (int i = 0; i < 3; ++i)
                 key(f.window(), Qt::Key_Right);
             key(f.window(), Qt::Key_Left);
             EXPECT_TRUE(st->touched());
             EXPECT_NEAR(st->value(), start + 2 * st->keyStep(), 1e-9);
             ASSERT_TRUE(f.pressOn(QStringLiteral("lockInButton"), Qt::Key_Enter));
         },
         [](Fixture &f) {
             auto *st = f.state<SliderQuestionState>(QStringLiteral("sliderState"));
             EXPECT_EQ(f.outcome().correct(), st->isWithinTolerance());
             // The answered slider no longer moves by keys.
             const double value = st->value();
             f.item(QStringLiteral("slider"))->forceActiveFocus(Qt::TabFocusReason);
             key(f.window(), Qt::Key_Right);
             EXPECT_EQ(st->value(), value);
         }},
        {"match",
         [](Fixture &f) {
             const QList<MatchPair> pairs = *f.question->matchPairs;
             for (int left = 0; left < pairs.size(); ++left) {
                 int right = -1;
                 for (int p = 0; p < pairs.size() && right < 0; ++p) {
                     if (f.item(QStringLiteral("right_%1").arg(p))->property("label").toString() == pairs[left].right)
                         right = p;
                 }
                 ASSERT_GE(right, 0);
                 ASSERT_TRUE(f.pressOn(QStringLiteral("left_%1").arg(left), Qt::Key_Space));
                 EXPECT_TRUE(QAccessible::queryAccessibleInterface(f.item(QStringLiteral("left_%1").arg(left)))->state().checked);
                 ASSERT_TRUE(f.pressOn(QStringLiteral("right_%1").arg(right), Qt::Key_Return));
             }
             ASSERT_TRUE(f.pressOn(QStringLiteral("checkButton"), Qt::Key_Return));
         },
         [](Fixture &f) {
             EXPECT_TRUE(f.outcome().correct());
             EXPECT_EQ(f.outcome().correctPairs(), int(f.question->matchPairs->size()));
             // Every chip is disabled after the reveal (out of the Tab chain,
             // no press), and read as right.
             for (const char *side : {"left_", "right_"}) {
                 QQuickItem *chip = f.item(QString::fromLatin1(side) + QLatin1Char('0'));
                 EXPECT_FALSE(chip->isEnabled());
                 EXPECT_FALSE(QAccessible::queryAccessibleInterface(chip)->state().focusable) << side;
                 act(chip, QAccessibleActionInterface::pressAction());
                 EXPECT_FALSE(QAccessible::queryAccessibleInterface(chip)->state().checked) << side;
                 EXPECT_TRUE(f.spoken(QString::fromLatin1(side) + QLatin1Char('0')).endsWith(QStringLiteral(", correct")))
                     << qPrintable(f.spoken(QString::fromLatin1(side) + QLatin1Char('0')));
             }
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        Fixture f(c.kind);
        ASSERT_TRUE(f.loaded) << f.harness.warnings().join('\n').toStdString();
        c.answer(f);
        ASSERT_EQ(f.spy->count(), 1);
        ASSERT_TRUE(f.view->property("answered").toBool());
        c.check(f);
        // Nothing the keys reach answers again.
        for (int i = 0; i < 12; ++i) {
            key(f.window(), Qt::Key_Tab);
            key(f.window(), Qt::Key_Space);
            key(f.window(), Qt::Key_Return);
        }
        EXPECT_EQ(f.spy->count(), 1) << focusedName(f.window()).toStdString();
        EXPECT_NO_QML_WARNINGS(f);
    }
}

// Every option a mouse can press is reached by Tab, draws the focus ring
// and answers by its press action, exactly once.
TEST(QuestionKeyboard, OptionsTakeFocusWithARingAndPressByTheirAction)
{
    for (const char *kind : {"mcq", "binary", "two_truths_lie"}) {
        SCOPED_TRACE(kind);
        Fixture f(kind);
        ASSERT_TRUE(f.loaded);
        const QString name = QString::fromLatin1(std::string_view(kind) == "two_truths_lie" ? "statement_0" : "option_0");
        ASSERT_TRUE(FocusWalk::settle(f.harness.root()));
        ASSERT_TRUE(tabTo(f.window(), name));
        QQuickItem *option = f.item(name);
        EXPECT_TRUE(FocusWalk::drawsRing(f.window(), option));
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(option);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), QAccessible::Button);
        EXPECT_TRUE(iface->state().focused);
        act(option, QAccessibleActionInterface::pressAction());
        ASSERT_EQ(f.spy->count(), 1);
        act(option, QAccessibleActionInterface::pressAction());
        EXPECT_EQ(f.spy->count(), 1) << "an answered option offers no press";
        EXPECT_NO_QML_WARNINGS(f);
    }
}

// A rank row moves one place by Ctrl+Down and Ctrl+Up, and focus goes with
// it; the screen reader finds "Move up" and "Move down" where they apply and
// they move the row the same way; revealed rows offer neither.
TEST(QuestionKeyboard, RankRowsMoveByKeysAndByTheirActions)
{
    Fixture f("rank");
    ASSERT_TRUE(f.loaded) << f.harness.warnings().join('\n').toStdString();
    auto *st = f.state<RankQuestionState>(QStringLiteral("rankState"));
    ASSERT_NE(st, nullptr);
    const QStringList start = st->labels();
    ASSERT_EQ(start.size(), 4);
    const auto row = [&](int i) { return f.item(QStringLiteral("rankRow_%1").arg(i)); };

    ASSERT_TRUE(tabTo(f.window(), QStringLiteral("rankRow_0")));
    EXPECT_TRUE(FocusWalk::drawsRing(f.window(), row(0)));
    key(f.window(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(st->labels(), QStringList({start[1], start[0], start[2], start[3]}));
    EXPECT_EQ(focusedName(f.window()), QStringLiteral("rankRow_1")) << "focus follows the moved item";
    key(f.window(), Qt::Key_Down, Qt::ControlModifier);
    key(f.window(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(st->labels(), QStringList({start[1], start[0], start[2], start[3]}));
    EXPECT_EQ(focusedName(f.window()), QStringLiteral("rankRow_1"));
    key(f.window(), Qt::Key_Up, Qt::ControlModifier);
    key(f.window(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(st->labels(), start) << "the first row moves no further up";

    // What a screen reader finds on each row: its own name and role, and the moves.
    struct Expect {
        int row;
        QStringList actions;
    };
    for (const Expect &e : {Expect{0, {QStringLiteral("Move down")}},
                            Expect{1, {QStringLiteral("Move up"), QStringLiteral("Move down")}},
                            Expect{3, {QStringLiteral("Move up")}}}) {
        SCOPED_TRACE(e.row);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(row(e.row));
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), QAccessible::ListItem);
        EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("%1. %2").arg(e.row + 1).arg(start[e.row]));
        EXPECT_EQ(iface->actionInterface()->actionNames(), e.actions);
        EXPECT_EQ(iface->text(QAccessible::Description),
                  QStringLiteral("Ctrl+Up or Ctrl+Down moves it, or the Move up and Move down actions"));
        EXPECT_TRUE(iface->state().focusable);
        // The row stands in the tree where a screen reader walks to it.
        QAccessibleInterface *parent = iface->parent();
        ASSERT_NE(parent, nullptr);
        EXPECT_GE(parent->indexOfChild(iface), 0);
        EXPECT_EQ(parent->child(parent->indexOfChild(iface)), iface);
    }
    act(row(3), QStringLiteral("Move up"));
    EXPECT_EQ(st->labels(), QStringList({start[0], start[1], start[3], start[2]}));
    act(row(0), QStringLiteral("Move down"));
    EXPECT_EQ(st->labels(), QStringList({start[1], start[0], start[3], start[2]}));
    EXPECT_EQ(f.spoken(QStringLiteral("rankRow_0")), QStringLiteral("1. %1").arg(start[1]));

    // With a keyboard, the hint line tells its way; without one, not.
    QQuickItem *keyboardHint = f.item(QStringLiteral("keyboardHint"));
    ASSERT_NE(keyboardHint, nullptr);
    EXPECT_EQ(keyboardHint->property("text").toString(), QStringLiteral("Keyboard: Tab to a row, Ctrl+Up or Ctrl+Down moves it"));
    st->setKeyboardPresent(false);
    EXPECT_TRUE(spinUntil([&] { return !keyboardHint->isVisible(); }));
    st->setKeyboardPresent(true);
    EXPECT_TRUE(spinUntil([&] { return keyboardHint->isVisible(); }));

    // "Reveal answer" by its press action, which it lists once; the
    // revealed rows are read with their verdict and move no more, and the
    // keyboard's hint is gone.
    EXPECT_EQ(actionsOf(f.item(QStringLiteral("revealButton"))),
              QStringList({QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::setFocusAction()}));
    const int expected = st->correctPositions();
    act(f.item(QStringLiteral("revealButton")), QAccessibleActionInterface::pressAction());
    ASSERT_EQ(f.spy->count(), 1);
    EXPECT_EQ(f.outcome().correctPositions(), expected);
    ASSERT_TRUE(spinUntil([&] { return f.item(QStringLiteral("revealRow_0")) != nullptr; }));
    for (int i = 0; i < 4; ++i) {
        QQuickItem *revealed = f.item(QStringLiteral("revealRow_%1").arg(i));
        EXPECT_TRUE(actionsOf(revealed).isEmpty());
        EXPECT_FALSE(revealed->activeFocusOnTab());
        const QString spoken = f.spoken(QStringLiteral("revealRow_%1").arg(i));
        EXPECT_TRUE(spoken.endsWith(QStringLiteral(", correct")) || spoken.endsWith(QStringLiteral(", wrong")))
            << qPrintable(spoken);
    }
    EXPECT_TRUE(spinUntil([&] { return !keyboardHint->isVisible(); }));
    EXPECT_NO_QML_WARNINGS(f);
}

// After the answer, the options say what they were; answered options leave
// the Tab chain.
TEST(QuestionKeyboard, AnsweredOptionsSayWhatTheyWere)
{
    {
        Fixture f("mcq");
        ASSERT_TRUE(f.loaded);
        const int correct = int(f.question->correctIndex);
        const int wrong = correct == 0 ? 1 : 0;
        const QString correctLabel = f.question->options[correct];
        const QString wrongLabel = f.question->options[wrong];
        ASSERT_TRUE(f.pressOn(QStringLiteral("option_%1").arg(wrong)));
        ASSERT_EQ(f.spy->count(), 1);
        EXPECT_EQ(f.spoken(QStringLiteral("option_%1").arg(wrong)), wrongLabel + QStringLiteral(", your answer, wrong"));
        EXPECT_EQ(f.spoken(QStringLiteral("option_%1").arg(correct)), correctLabel + QStringLiteral(", correct answer"));
        for (int i : {correct, wrong})
            EXPECT_FALSE(f.item(QStringLiteral("option_%1").arg(i))->activeFocusOnTab());
        EXPECT_NO_QML_WARNINGS(f);
    }
    {
        Fixture f("mcq");
        ASSERT_TRUE(f.loaded);
        const int correct = int(f.question->correctIndex);
        ASSERT_TRUE(f.pressOn(QStringLiteral("option_%1").arg(correct)));
        EXPECT_EQ(f.spoken(QStringLiteral("option_%1").arg(correct)),
                  f.question->options[correct] + QStringLiteral(", your answer, correct answer"));
    }
    {
        // The swipe card's result rows.
        Fixture f("binary");
        ASSERT_TRUE(f.loaded);
        const int correct = int(f.question->correctIndex);
        const int wrong = correct == 0 ? 1 : 0;
        ASSERT_TRUE(f.pressOn(QStringLiteral("option_%1").arg(wrong)));
        ASSERT_TRUE(spinUntil([&] { return f.item(QStringLiteral("resultCard"))->isVisible(); }));
        QStringList names;
        const std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
            if (iface && iface->role() == QAccessible::StaticText && item->isVisible())
                names << iface->text(QAccessible::Name);
            for (QQuickItem *child : item->childItems())
                visit(child);
        };
        visit(f.item(QStringLiteral("resultCard")));
        EXPECT_TRUE(names.contains(f.question->options[wrong] + QStringLiteral(", your answer, wrong"))) << qPrintable(names.join('|'));
        EXPECT_TRUE(names.contains(f.question->options[correct] + QStringLiteral(", correct answer"))) << qPrintable(names.join('|'));
    }
    {
        // Two truths: the lie missed and the statement chosen.
        Fixture f("two_truths_lie");
        ASSERT_TRUE(f.loaded);
        const auto *st = f.state<TwoTruthsLieState>(QStringLiteral("twoTruthsState"));
        const int lie = int(st->order().indexOf(int(*f.question->lieIndex)));
        const int chosen = (lie + 1) % 3;
        ASSERT_TRUE(f.pressOn(QStringLiteral("statement_%1").arg(chosen)));
        const QStringList statements = *f.question->statements;
        EXPECT_EQ(f.spoken(QStringLiteral("statement_%1").arg(chosen)),
                  statements[st->order()[chosen]] + QStringLiteral(", True, your answer, wrong"));
        EXPECT_EQ(f.spoken(QStringLiteral("statement_%1").arg(lie)),
                  statements[st->order()[lie]] + QStringLiteral(", Lie, correct answer"));
    }
}

// "Pair all 4 to check" reads as not available until every pair is made (Qt
// Quick 6.4 has no disabled state for a screen reader), and "Check matches"
// answers once by its press action.
TEST(QuestionKeyboard, MatchCheckButtonReadsDisabledThenPressesByItsAction)
{
    Fixture f("match");
    ASSERT_TRUE(f.loaded);
    QQuickItem *check = f.item(QStringLiteral("checkButton"));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(check);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Pair all 4 to check"));
    EXPECT_EQ(iface->text(QAccessible::Description), QStringLiteral("Not available yet"));
    act(check, QAccessibleActionInterface::pressAction());
    EXPECT_EQ(f.spy->count(), 0);
    for (int i = 0; i < 4; ++i) {
        act(f.item(QStringLiteral("left_%1").arg(i)), QAccessibleActionInterface::pressAction());
        act(f.item(QStringLiteral("right_%1").arg(i)), QAccessibleActionInterface::pressAction());
    }
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Check matches"));
    EXPECT_EQ(iface->text(QAccessible::Description), QString());
    act(check, QAccessibleActionInterface::pressAction());
    EXPECT_EQ(f.spy->count(), 1);
    EXPECT_NO_QML_WARNINGS(f);
}

// The slider is a slider for a screen reader: its increase and decrease
// actions move it one key step each, as the arrows do, and unlock "Lock it in".
TEST(QuestionKeyboard, SliderMovesByItsIncreaseAndDecreaseActions)
{
    Fixture f("slider");
    ASSERT_TRUE(f.loaded);
    auto *st = f.state<SliderQuestionState>(QStringLiteral("sliderState"));
    QQuickItem *slider = f.item(QStringLiteral("slider"));
    ASSERT_TRUE(st && slider);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(slider);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Slider);
    EXPECT_EQ(iface->text(QAccessible::Name), st->valueText());
    const double start = st->value();
    act(slider, QAccessibleActionInterface::increaseAction());
    act(slider, QAccessibleActionInterface::increaseAction());
    act(slider, QAccessibleActionInterface::decreaseAction());
    EXPECT_NEAR(st->value(), start + st->keyStep(), 1e-9);
    EXPECT_TRUE(st->touched());
    EXPECT_TRUE(f.item(QStringLiteral("lockInButton"))->isEnabled());
    EXPECT_EQ(iface->text(QAccessible::Name), st->valueText());
    EXPECT_NO_QML_WARNINGS(f);
}

// A screen reader that sets the slider's value through its value interface
// moves it as a drag does: "Lock it in" opens, and that value is the one
// locked in. Once answered, a value set so changes nothing.
TEST(QuestionKeyboard, SliderValueSetByAScreenReaderCountsAsMoved)
{
    Fixture f("slider");
    ASSERT_TRUE(f.loaded);
    auto *st = f.state<SliderQuestionState>(QStringLiteral("sliderState"));
    QQuickItem *slider = f.item(QStringLiteral("slider"));
    QQuickItem *lockIn = f.item(QStringLiteral("lockInButton"));
    ASSERT_TRUE(st && slider && lockIn);
    ASSERT_FALSE(lockIn->isEnabled());
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(slider);
    ASSERT_TRUE(iface && iface->valueInterface());
    QAccessibleValueInterface *value = iface->valueInterface();
    EXPECT_EQ(value->minimumValue().toDouble(), st->minimum());
    EXPECT_EQ(value->maximumValue().toDouble(), st->maximum());
    const double quarter = st->minimum() + (st->maximum() - st->minimum()) / 4;
    value->setCurrentValue(quarter);
    EXPECT_TRUE(spinUntil([&] { return st->touched(); }));
    EXPECT_DOUBLE_EQ(st->value(), quarter);
    EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), quarter);
    EXPECT_TRUE(spinUntil([&] { return lockIn->isEnabled(); }));
    EXPECT_EQ(iface->text(QAccessible::Name), st->valueText());

    act(lockIn, QAccessibleActionInterface::pressAction());
    ASSERT_EQ(f.spy->count(), 1);
    ASSERT_TRUE(spinUntil([&] { return !slider->isEnabled(); }));
    value->setCurrentValue(st->maximum());
    EXPECT_DOUBLE_EQ(st->value(), quarter) << "the answer stays";
    EXPECT_EQ(f.spy->count(), 1);
    EXPECT_NO_QML_WARNINGS(f);
}
