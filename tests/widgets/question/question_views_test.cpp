/*
 * Each question view is driven here inside a real QML window, and the results are read from the
 * signal spy and from rendered pictures. The behaviour tests build a Fixture for one question
 * kind, check that it loaded, find items by objectName, send mouse events, then compare the single
 * reported outcome with the question data or the view's state object. After that they act once
 * more to show that a closed question reports nothing further. The later tests set the answered
 * state directly and look at pixels, geometry and contrast instead. These wait through settled()
 * where a running animation would spoil the measurement.
 */
#include "models/quiz/question.h"
#include "services/platform/system_appearance.h"
#include "support/contrast_audit.h"
#include "support/picture_file.h"
#include "support/qml_harness.h"
#include "support/question_view_fixture.h"
#include "support/quick_items.h"
#include "support/test_util.h"
#include "theme/theme_provider.h"
#include "widgets/question/question_view_state.h"
#include "widgets/question/rank_question_state.h"
#include "widgets/question/slider_question_state.h"
#include "widgets/question/two_truths_lie_state.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

namespace {
// Whether the entrance effects have played: every titled or option item is opaque.
bool entered(QQuickItem *item)
{
    // Opacity here is the item's own value, not the product of its parents', so a fading container
    // goes unnoticed unless it has one of these names. Hidden items are passed over: a tile that
    // stays invisible must not hold up the wait.
    const QString name = item->objectName();
    if (item->isVisible() && (name == QLatin1String("questionText") || name == QLatin1String("sliderBox")
                              || name.startsWith(QLatin1String("option_"))) && item->opacity() < 1)
        return false;
    const auto children = item->childItems();
    // A leaf has no children and all_of over nothing is true, so the recursion ends there.
    return std::all_of(children.begin(), children.end(), [](QQuickItem *child) { return entered(child); });
}

// Waits for the entrance, then until two pictures in a row are the same.
QImage settled(QmlHarness &harness)
{
    // Comparing pictures alone is not enough: two equal frames can occur before an entrance has
    // begun to move. The opacity check rules that out first.
    spinUntil([&] { return entered(harness.root()); });
    // This first grab gives the loop something to compare with, so at least two pictures are taken
    // before it can end.
    QImage last = harness.grab();
    QImage now;
    spinUntil([&] {
        now = harness.grab();
        const bool same = now == last;
        // Moving last forward on every turn compares neighbouring frames. Against the first frame
        // alone, a view that changed and then came to rest would never match.
        last = now;
        return same;
    });
    // If the wait runs out while something still moves, this is simply the latest picture; callers
    // get no sign of it.
    return now;
}

QString screenshotDir()
{
    // The folder is made on demand with any missing parents, and one that already exists is left
    // as it is, so every caller may ask for the path again.
    const QString dir = qEnvironmentVariable("TAMSEL_BUILD_DIR") + QStringLiteral("/tests/screenshots");
    QDir().mkpath(dir);
    return dir;
}

// Adds pointer input to the shared fixture. Every test or loop turn makes its own, because an
// answered view takes no second answer.
struct Fixture : QuestionViewFixture {
    explicit Fixture(const char *type, QSize size = QSize(480, 900)) : QuestionViewFixture(type, size) {}
    // Mouse events for the view are given in window coordinates, so the middle of the item is
    // mapped from its local space to the scene and rounded to whole pixels.
    QPoint centre(QQuickItem *it) const { return it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint(); }
    void click(const QString &name)
    {
        QQuickItem *it = item(name);
        // A failed assertion leaves only this helper, not the calling test. The caller notices
        // through its own check of the spy count that follows.
        ASSERT_NE(it, nullptr) << name.toStdString();
        QTest::mouseClick(&harness.view(), Qt::LeftButton, {}, centre(it));
    }
    void drag(QPoint from, QPoint by)
    {
        // The button is held from here through all the moves, so the view sees one continuous
        // gesture: press, twelve moves, release.
        QTest::mousePress(&harness.view(), Qt::LeftButton, {}, from);
        // Multiplying before dividing keeps the steps even and lands the last one exactly on the
        // target. With by = (120, 0) the moves are 10 pixels apart; with (100, 0) the first is 8
        // and the twelfth is 100. The intermediate moves matter because drag handling starts only
        // after some travel and then follows later moves.
        for (int i = 1; i <= 12; ++i)
            QTest::mouseMove(&harness.view(), from + by * i / 12, 5);
        QTest::mouseRelease(&harness.view(), Qt::LeftButton, {}, from + by, 5);
    }
};

// A macro rather than a function, so that a failure is reported at the line of the test that used
// it. The warnings are printed as the failure text.
#define EXPECT_NO_QML_WARNINGS(f) EXPECT_TRUE((f).harness.warnings().isEmpty()) << (f).harness.warnings().join('\n').toStdString()
} // namespace

TEST(QuestionViews, MultipleChoiceByClick)
{
    Fixture f("mcq");
    ASSERT_TRUE(f.loaded) << f.harness.warnings().join('\n').toStdString();
    // Picks an index that is surely not the answer: correct 0 gives 1, correct 2 gives 0.
    const int wrong = f.question->correctIndex == 0 ? 1 : 0;
    f.click(QStringLiteral("option_%1").arg(wrong));
    // Read without waiting: a tap must report its outcome before the click call returns.
    ASSERT_EQ(f.spy->count(), 1);
    EXPECT_FALSE(f.outcome().correct());
    EXPECT_EQ(f.outcome().selectedIndex(), wrong);
    ASSERT_TRUE(f.answered());
    // The correct and the chosen tile stay; another tap reports nothing.
    const auto shownTiles = [&] {
        // Hidden tiles must remain in the item tree, since each option is looked up and used
        // without a null check.
        int shown = 0;
        for (int i = 0; i < f.question->options.size(); ++i)
            shown += f.item(QStringLiteral("option_%1").arg(i))->isVisible() ? 1 : 0;
        return shown;
    };
    EXPECT_TRUE(spinUntil([&] { return shownTiles() == 2; }));
    // The correct tile is still visible, so this click does land on it; an unchanged count means
    // the tap was ignored, not missed.
    f.click(QStringLiteral("option_%1").arg(f.question->correctIndex));
    EXPECT_EQ(f.spy->count(), 1);
    EXPECT_NO_QML_WARNINGS(f);
}

TEST(QuestionViews, SwipeCardRightAndLeft)
{
    // +1 drags right and must select option 0, -1 drags left and must select option 1.
    for (int direction : {+1, -1}) {
        Fixture f("binary");
        ASSERT_TRUE(f.loaded) << f.harness.warnings().join('\n').toStdString();
        QQuickItem *card = f.item(QStringLiteral("swipeCard"));
        ASSERT_NE(card, nullptr);
        // The distance follows the card's width, so the swipe stays half a card long whatever the
        // layout: a 300 pixel card moves 150.
        f.drag(f.centre(card), QPoint(direction * int(card->width() * 0.5), 0));
        // Unlike a tap, the swipe may report some time after the release, so the count is waited
        // for.
        ASSERT_TRUE(spinUntil([&] { return f.spy->count() > 0; }));
        EXPECT_EQ(f.outcome().selectedIndex(), direction > 0 ? 0 : 1);
        // Correctness is checked against the question's own key, so the test holds whichever side
        // is the right one.
        EXPECT_EQ(f.outcome().correct(), f.outcome().selectedIndex() == f.question->correctIndex);
        // The result card replaces the stack; nothing more is reported.
        EXPECT_TRUE(spinUntil([&] { return f.item(QStringLiteral("resultCard"))->isVisible(); }));
        f.click(QStringLiteral("resultCard"));
        EXPECT_EQ(f.spy->count(), 1);
        EXPECT_NO_QML_WARNINGS(f);
    }
}

TEST(QuestionViews, SwipeCardOptionTap)
{
    Fixture f("binary");
    ASSERT_TRUE(f.loaded);
    // Tapping the second option must give the same index as swiping left.
    f.click(QStringLiteral("option_1"));
    ASSERT_EQ(f.spy->count(), 1);
    EXPECT_EQ(f.outcome().selectedIndex(), 1);
    EXPECT_NO_QML_WARNINGS(f);
}

TEST(QuestionViews, RankByDraggingAHandle)
{
    Fixture f("rank");
    ASSERT_TRUE(f.loaded) << f.harness.warnings().join('\n').toStdString();
    auto *st = f.state<RankQuestionState>(QStringLiteral("rankState"));
    ASSERT_NE(st, nullptr);
    // Taken before the drag as the reference for the expected order; the checks below need four
    // labels in it.
    const QStringList before = st->labels();
    QQuickItem *handle = f.item(QStringLiteral("dragHandle_0"));
    QQuickItem *last = f.item(QStringLiteral("rankSlot_3"));
    ASSERT_TRUE(handle && last);
    const QPoint from = f.centre(handle);
    // Only the vertical distance is used, so the handle travels straight down to the middle of the
    // last slot.
    f.drag(from, QPoint(0, f.centre(last).y() - from.y()));
    EXPECT_TRUE(spinUntil([&] { return st->labels() != before; }));
    // The dragged row is moved, not swapped with the last: A B C D becomes B C D A, the others
    // each going up by one.
    EXPECT_EQ(st->labels(), QStringList({before[1], before[2], before[3], before[0]}));
    // Read before the reveal, so the outcome is compared with the order the player locked in.
    const int expected = st->correctPositions();
    f.click(QStringLiteral("revealButton"));
    ASSERT_EQ(f.spy->count(), 1);
    EXPECT_EQ(f.outcome().correctPositions(), expected);
    // Partial success is not correct: three of four in place still counts as wrong.
    EXPECT_EQ(f.outcome().correct(), expected == int(before.size()));
    // A ranking has no single chosen option, so the index must be absent rather than some default
    // number.
    EXPECT_FALSE(f.outcome().selectedIndex().has_value());
    // The callout may not exist until the reveal, hence the null check ahead of the visibility
    // check on every turn.
    ASSERT_TRUE(spinUntil([&] { return f.item(QStringLiteral("callout")) && f.item(QStringLiteral("callout"))->isVisible(); }));
    EXPECT_EQ(st->labels(), QStringList({before[1], before[2], before[3], before[0]})) << "the reveal keeps the order";
    EXPECT_NO_QML_WARNINGS(f);
}

TEST(QuestionViews, SliderDragThenLockIn)
{
    Fixture f("slider");
    ASSERT_TRUE(f.loaded) << f.harness.warnings().join('\n').toStdString();
    auto *st = f.state<SliderQuestionState>(QStringLiteral("sliderState"));
    QQuickItem *slider = f.item(QStringLiteral("slider"));
    ASSERT_TRUE(st && slider);
    // Locking in is refused until the slider has been touched, so an untouched starting value
    // cannot be submitted.
    EXPECT_FALSE(f.item(QStringLiteral("lockInButton"))->isEnabled());
    const QPoint centre = f.centre(slider);
    // Starts in the middle and ends a quarter of the width to the right. On a scale of 0 to 100
    // that ends near 75, which is why the value must lie above the midpoint.
    f.drag(centre, QPoint(int(slider->width() / 4), 0));
    ASSERT_TRUE(spinUntil([&] { return st->touched(); }));
    EXPECT_GT(st->value(), (st->minimum() + st->maximum()) / 2);
    // Saved before locking in; the test does not need to know whether the dragged value is close
    // enough, only that the outcome agrees.
    const bool within = st->isWithinTolerance();
    f.click(QStringLiteral("lockInButton"));
    ASSERT_EQ(f.spy->count(), 1);
    EXPECT_EQ(f.outcome().correct(), within);
    ASSERT_TRUE(f.outcome().proximityPct().has_value());
    EXPECT_NEAR(*f.outcome().proximityPct(), st->proximityPct(), 1e-9);
    EXPECT_FALSE(f.outcome().selectedIndex().has_value());
    // The slider is closed after the reveal.
    const double value = st->value();
    // Goes the opposite way from the first drag, so a slider that still listened would show a
    // clearly different value.
    f.drag(centre, QPoint(-int(slider->width() / 4), 0));
    EXPECT_EQ(st->value(), value);
    EXPECT_EQ(f.spy->count(), 1);
    EXPECT_NO_QML_WARNINGS(f);
}

TEST(QuestionViews, MatchByPickingPairs)
{
    Fixture f("match");
    ASSERT_TRUE(f.loaded) << f.harness.warnings().join('\n').toStdString();
    const QList<MatchPair> pairs = *f.question->matchPairs;
    EXPECT_FALSE(f.item(QStringLiteral("checkButton"))->isEnabled());
    // Pair each left text with its partner, by position in the right column.
    for (int left = 0; left < pairs.size(); ++left) {
        // -1 marks "not found yet" and also stops the inner loop at the first match, so the right
        // texts need to differ from each other.
        int right = -1;
        for (int p = 0; p < pairs.size() && right < 0; ++p) {
            // The right column may be in another order than the pairs, so the partner is found by
            // its label, not by its index.
            if (f.item(QStringLiteral("right_%1").arg(p))->property("label").toString() == pairs[left].right)
                right = p;
        }
        ASSERT_GE(right, 0);
        f.click(QStringLiteral("left_%1").arg(left));
        f.click(QStringLiteral("right_%1").arg(right));
    }
    // Checking is possible only now that every left text has a partner; it was disabled at the
    // start.
    EXPECT_TRUE(f.item(QStringLiteral("checkButton"))->isEnabled());
    f.click(QStringLiteral("checkButton"));
    ASSERT_EQ(f.spy->count(), 1);
    EXPECT_TRUE(f.outcome().correct());
    EXPECT_EQ(f.outcome().correctPairs(), int(pairs.size()));
    ASSERT_TRUE(spinUntil([&] { return f.item(QStringLiteral("callout"))->isVisible(); }));
    f.click(QStringLiteral("left_0"));
    EXPECT_EQ(f.spy->count(), 1);
    EXPECT_NO_QML_WARNINGS(f);
}

TEST(QuestionViews, TwoTruthsByTap)
{
    Fixture f("two_truths_lie");
    ASSERT_TRUE(f.loaded) << f.harness.warnings().join('\n').toStdString();
    auto *st = f.state<TwoTruthsLieState>(QStringLiteral("twoTruthsState"));
    ASSERT_NE(st, nullptr);
    // order() lists statement indexes by screen position, and indexOf turns that round. With order
    // 2, 0, 1 and the lie at index 0, the tile to tap is at position 1.
    const int liePosition = int(st->order().indexOf(int(*f.question->lieIndex)));
    f.click(QStringLiteral("statement_%1").arg(liePosition));
    ASSERT_EQ(f.spy->count(), 1);
    EXPECT_TRUE(f.outcome().correct());
    // The outcome carries the statement's index in the question, not the position that was tapped.
    EXPECT_EQ(f.outcome().selectedIndex(), int(*f.question->lieIndex));
    // The remainder wraps to another statement within the three: position 2 leads to 0.
    f.click(QStringLiteral("statement_%1").arg((liePosition + 1) % 3));
    EXPECT_EQ(f.spy->count(), 1);
    EXPECT_NO_QML_WARNINGS(f);
}

// Every kind before and after its answer, narrow and wide, in "current"
// light and "earth" dark, and the badge both ways, saved for a person to look at.
TEST(QuestionViews, Gallery)
{
    struct Theme {
        TamselPalette palette;
        ThemeMode mode;
        const char *name;
    } themes[] = {{TamselPalette::current, ThemeMode::light, "current_light"},
                  {TamselPalette::earth, ThemeMode::dark, "earth_dark"}};
    const char *kinds[] = {"mcq", "binary", "rank", "slider", "match", "two_truths_lie"};
    for (const Theme &theme : themes) {
        for (const char *kind : kinds) {
            // Two themes, six kinds, two widths and two states make 48 question pictures; the
            // badge loop below adds four.
            for (int width : {420, 900}) {
                Fixture f(kind, QSize(width, 860));
                ASSERT_TRUE(f.loaded) << kind;
                const auto provider = f.harness.services().get<ThemeProvider>();
                provider->setPalette(theme.palette);
                provider->setMode(theme.mode);
                const QString base = screenshotDir() + QStringLiteral("/question_%1_%2_%3")
                                                           .arg(QLatin1String(kind), QString::number(width),
                                                                QLatin1String(theme.name));
                EXPECT_TRUE(savePicture(settled(f.harness), base + QStringLiteral("_open.png")));
                // The answer is set directly instead of by pointer, so one sequence serves all six
                // kinds.
                f.view->setProperty("answered", true);
                // A first choice for the views that show the player's choice.
                f.viewState->emitChoice(0);
                EXPECT_TRUE(savePicture(settled(f.harness), base + QStringLiteral("_answered.png")));
                EXPECT_NO_QML_WARNINGS(f);
            }
        }
        for (bool correct : {true, false}) {
            QmlHarness harness(QSize(500, 420));
            const auto provider = harness.services().get<ThemeProvider>();
            provider->setPalette(theme.palette);
            provider->setMode(theme.mode);
            ASSERT_TRUE(harness.loadInline(QByteArray("import QtQuick\nimport Tamsel\n"
                                                      "Rectangle { color: TamselTheme.tms.background\n"
                                                      "  AnswerFeedback { objectName: \"badge\"; anchors.centerIn: parent;"
                                                      " combo: 3; correct: ")
                                           + (correct ? "true" : "false") + " } }\n"))
                << harness.warnings().join('\n').toStdString();
            auto *badge = harness.find<QQuickItem>(QStringLiteral("badge"));
            // The square around the disc is 2.4 times its diameter: 112 × 2.4 = 268.8.
            EXPECT_NEAR(badge->property("discDiameter").toReal(), 112, 1e-9);
            EXPECT_NEAR(badge->property("side").toReal(), 268.8, 1e-9);
            // The combo is set to 3 both times, but it may show only with a right answer.
            EXPECT_EQ(harness.find<QQuickItem>(QStringLiteral("comboBadge"))->isVisible(), correct);
            // The ring has faded once the entrance is over.
            EXPECT_TRUE(spinUntil([&] {
                // The two results end their entrance differently: a right one when the ring has
                // faded to nothing, a wrong one when the disc is back at full scale.
                return correct ? harness.find<QQuickItem>(QStringLiteral("ring"))->opacity() == 0
                               : harness.find<QQuickItem>(QStringLiteral("discBox"))->scale() == 1;
            }));
            // The burst is still flying when the ring is gone: show it.
            EXPECT_TRUE(savePicture(correct ? harness.grab() : settled(harness),
                                    screenshotDir() + QStringLiteral("/answer_feedback_%1_%2.png")
                                                          .arg(correct ? "right" : "wrong", theme.name)));
            EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
        }
    }
}

// Answering keeps the heading's size and place and the chosen first
// option where it was: nothing jumps under the pointer.
TEST(QuestionViews, AnsweringKeepsTheHeadingStill)
{
    for (QSize size : {QSize(480, 860), QSize(1280, 860)}) {
        Fixture f("mcq", size);
        ASSERT_TRUE(f.loaded);
        // The positions are measured only after the entrance, or its own movement would be taken
        // for a jump.
        settled(f.harness);
        QQuickItem *heading = f.item(QStringLiteral("questionText"));
        QQuickItem *first = f.item(QStringLiteral("option_0"));
        ASSERT_TRUE(heading && first);
        // The scene rectangle holds both place and size, so a heading that shrinks in the same
        // spot fails as well.
        const QRectF before = heading->mapRectToScene(heading->boundingRect());
        const qreal firstY = first->mapToScene(QPointF()).y();
        f.view->setProperty("answered", true);
        f.viewState->emitChoice(0);
        settled(f.harness);
        EXPECT_EQ(heading->mapRectToScene(heading->boundingRect()), before) << size.width();
        // Only the vertical position is held; a sideways change would pass.
        EXPECT_DOUBLE_EQ(first->mapToScene(QPointF()).y(), firstY) << size.width();
    }
}

// Every kind before and after its answer, and the badge both ways: each text
// reads on what it stands on in all eight themes.
TEST(QuestionViews, ReadableInEveryTheme)
{
    for (const char *kind : {"mcq", "binary", "rank", "slider", "match", "two_truths_lie"}) {
        Fixture f(kind, QSize(480, 860));
        ASSERT_TRUE(f.loaded) << kind;
        const auto provider = f.harness.services().get<ThemeProvider>();
        const auto grab = [&] { return f.harness.grab(); };
        // Text caught halfway through its fade has less contrast than it ends with, so the view
        // must be at rest before the audit.
        settled(f.harness);
        // The audit returns a list of offending texts; empty means all passed, and otherwise the
        // list becomes the failure message.
        const QStringList open = unreadableTextsInEveryTheme(*provider, f.harness.root(), grab);
        EXPECT_TRUE(open.isEmpty()) << kind << " open:\n" << open.join('\n').toStdString();
        f.view->setProperty("answered", true);
        f.viewState->emitChoice(0);
        settled(f.harness);
        const QStringList answered = unreadableTextsInEveryTheme(*provider, f.harness.root(), grab);
        EXPECT_TRUE(answered.isEmpty()) << kind << " answered:\n" << answered.join('\n').toStdString();
    }
    for (bool correct : {true, false}) {
        QmlHarness harness(QSize(500, 420));
        ASSERT_TRUE(harness.loadInline(QByteArray("import QtQuick\nimport Tamsel\n"
                                                  "Rectangle { color: TamselTheme.tms.background\n"
                                                  "  AnswerFeedback { anchors.centerIn: parent; combo: 3; correct: ")
                                       + (correct ? "true" : "false") + " } }\n"));
        // The picture callback holds the harness by reference, so it is only good within this loop
        // turn.
        const QStringList badge = unreadableTextsInEveryTheme(*harness.services().get<ThemeProvider>(), harness.root(),
                                                              [&] { return harness.grab(); });
        EXPECT_TRUE(badge.isEmpty()) << (correct ? "right" : "wrong") << ":\n" << badge.join('\n').toStdString();
    }
}
