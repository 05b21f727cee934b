// The quick modes by keyboard and screen reader: options reached by Tab and
// pressed by Space and Enter (or their press action), the verdict of each
// answer read as an alert in a plain word, and the way out reached by Tab.
// Seen in every theme with an option's focus ring showing, before an answer
// and while the page wears a verdict's fill.
#include "screens/quick/quickfire_state.h"
#include "screens/quick/survival_state.h"
#include "support/fixed_day_clock.h"
#include "support/focus_walk.h"
#include "support/quick_run_probe.h"
#include "support/screen_host.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QQuickItem>

#include <gtest/gtest.h>

using FocusWalk::key;
using FocusWalk::tabTo;

namespace {

// The alert a screen reader finds below `loader` (a Loader), or empty.
QString alertOf(QQuickItem *loader)
{
    auto *item = loader ? loader->property("item").value<QQuickItem *>() : nullptr;
    QAccessibleInterface *iface = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    if (!iface || iface->role() != QAccessible::AlertMessage)
        return {};
    return iface->text(QAccessible::Name);
}

QQuickItem *verdictLoader(ScreenHost &host, const QString &page, const QString &name)
{
    QQuickItem *screen = host.find(page);
    return screen ? screen->findChild<QQuickItem *>(name) : nullptr;
}

} // namespace

TEST(QuickScreens, QuickfireByKeysWithTheVerdictInWords)
{
    ScreenHost host(QSize(800, 600));
    ASSERT_TRUE(host.loadPages());
    ASSERT_TRUE(host.openPage(QStringLiteral("screens/quick/QuickfireScreen.qml"), QStringLiteral("quickfireScreen")));
    QQuickWindow *window = &host.harness.view();
    window->requestActivate();
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("quickfire_option_0")), nullptr);
    auto *state = host.find(QStringLiteral("quickfireScreen"))->findChild<QuickfireState *>();
    ASSERT_NE(state, nullptr);
    const QString verdict = QStringLiteral("quickfire_verdict");

    ASSERT_TRUE(tabTo(window, QStringLiteral("quickfire_close")));
    EXPECT_TRUE(FocusWalk::drawsRing(window, host.find(QStringLiteral("quickfire_close"))));
    for (bool right : {true, false}) {
        SCOPED_TRACE(right);
        const int index = state->index();
        const int correct = int(state->questions().at(index)->correctIndex);
        const QString option = QStringLiteral("quickfire_option_%1").arg(right ? correct : 1 - correct);
        ASSERT_TRUE(tabTo(window, option));
        EXPECT_TRUE(FocusWalk::drawsRing(window, host.find(option)));
        key(window, right ? Qt::Key_Space : Qt::Key_Return);
        ASSERT_TRUE(state->locked());
        EXPECT_EQ(alertOf(verdictLoader(host, QStringLiteral("quickfireScreen"), verdict)),
                  right ? QStringLiteral("Correct") : QStringLiteral("Wrong"));
        ASSERT_TRUE(spinUntil([&] { return !state->locked(); }));
        EXPECT_EQ(alertOf(verdictLoader(host, QStringLiteral("quickfireScreen"), verdict)), QString());
    }
    EXPECT_EQ(state->score(), 1);
    EXPECT_EQ(state->answered(), 2);

    // The press action answers as a click does, once.
    QQuickItem *option = host.find(QStringLiteral("quickfire_option_0"));
    QAccessible::queryAccessibleInterface(option)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(state->answered(), 3);
    ASSERT_TRUE(spinUntil([&] { return !state->locked(); }));
    QuickRunProbe::finishRound(*state);
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("quickfire_play_again")), nullptr);
    ASSERT_TRUE(tabTo(window, QStringLiteral("quickfire_back_home")));
    key(window, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return host.find(QStringLiteral("quickfireScreen")) == nullptr; }));
    EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.warnings().toStdString();
}

TEST(QuickScreens, SurvivalByKeysWithTheVerdictInWords)
{
    ScreenHost host(QSize(800, 600));
    ASSERT_TRUE(host.loadPages());
    ASSERT_TRUE(host.openPage(QStringLiteral("screens/quick/SurvivalScreen.qml"), QStringLiteral("survivalScreen")));
    QQuickWindow *window = &host.harness.view();
    window->requestActivate();
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("survival_option_0")), nullptr);
    auto *state = host.find(QStringLiteral("survivalScreen"))->findChild<SurvivalState *>();
    ASSERT_NE(state, nullptr);
    const QString verdict = QStringLiteral("survival_verdict");
    for (bool right : {true, false}) {
        SCOPED_TRACE(right);
        const int correct = int(state->questions().at(state->index())->correctIndex);
        const QString option = QStringLiteral("survival_option_%1").arg(right ? correct : 1 - correct);
        ASSERT_TRUE(tabTo(window, option));
        EXPECT_TRUE(FocusWalk::drawsRing(window, host.find(option)));
        key(window, Qt::Key_Enter);
        ASSERT_TRUE(state->locked());
        EXPECT_EQ(alertOf(verdictLoader(host, QStringLiteral("survivalScreen"), verdict)),
                  right ? QStringLiteral("Correct") : QStringLiteral("Wrong"));
        if (right) {
            ASSERT_TRUE(spinUntil([&] { return !state->locked(); }));
        }
    }
    // The wrong answer ends the run; "Done" by keys leaves.
    ASSERT_NE(host.clicks.waitFor(QStringLiteral("survival_done")), nullptr);
    ASSERT_TRUE(tabTo(window, QStringLiteral("survival_done")));
    key(window, Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return host.find(QStringLiteral("survivalScreen")) == nullptr; }));
    EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.warnings().toStdString();
}

namespace {
// A host whose clock the test holds: the countdown and the verdict's pause
// stand still for the pictures.
struct HeldHost : ScreenHost {
    std::shared_ptr<FixedDayClock> clock;
    explicit HeldHost(const std::shared_ptr<FixedDayClock> &heldClock)
        : ScreenHost(QSize(800, 600), [&](AppServices::RootOptions &options) { options.clock = heldClock; }),
          clock(heldClock)
    {
    }
};
} // namespace

namespace {

// One quick mode pictured with a focused option and with each verdict held on
// screen by the test's clock; every picture passes the audit in every theme.
struct QuickCase {
    QString mode; // "quickfire" or "survival": the page's objectName prefix
    QString file;
    Qt::Key confirm;
    QString lastly; // what shows once the wrong answer's pause has ended, if anything
};

void readsInEveryThemeWithItsVerdicts(const QuickCase &c)
{
    HeldHost host(std::make_shared<FixedDayClock>());
    ASSERT_TRUE(host.loadPages());
    ASSERT_TRUE(host.openPage(c.file, c.mode + QStringLiteral("Screen")));
    QQuickWindow *window = &host.harness.view();
    window->requestActivate();
    ASSERT_NE(host.clicks.waitFor(c.mode + QStringLiteral("_option_0")), nullptr);
    auto *state = host.find(c.mode + QStringLiteral("Screen"))->findChild<QuickRunState *>();
    ASSERT_NE(state, nullptr);
    host.clock->hold();
    for (bool right : {true, false}) {
        SCOPED_TRACE(right);
        const int correct = int(state->questions().at(state->index())->correctIndex);
        // The other option too: the quiet fill beside the verdict's dark one.
        const QString option = QStringLiteral("%1_option_%2").arg(c.mode).arg(right ? correct : 1 - correct);
        ASSERT_TRUE(tabTo(window, option));
        host.pictures(QStringLiteral("%1_option_focused_%2").arg(c.mode).arg(right ? 1 : 0));
        key(window, c.confirm);
        ASSERT_TRUE(state->locked());
        host.pictures(QStringLiteral("%1_verdict_%2").arg(c.mode, right ? QStringLiteral("right") : QStringLiteral("wrong")));
        EXPECT_TRUE(state->locked()) << "the verdict stayed for its pictures";
        host.clock->release();
        ASSERT_TRUE(spinUntil([&] { return !state->locked(); }));
        host.clock->hold();
    }
    host.clock->release();
    if (!c.lastly.isEmpty()) {
        ASSERT_NE(host.clicks.waitFor(c.lastly), nullptr);
    }
    EXPECT_TRUE(host.harness.warnings().isEmpty()) << host.warnings().toStdString();
}

} // namespace

TEST(QuickScreens, QuickfireReadsInEveryThemeWithItsVerdicts)
{
    readsInEveryThemeWithItsVerdicts(
        {QStringLiteral("quickfire"), QStringLiteral("screens/quick/QuickfireScreen.qml"), Qt::Key_Space, {}});
}

TEST(QuickScreens, SurvivalReadsInEveryThemeWithItsVerdicts)
{
    readsInEveryThemeWithItsVerdicts({QStringLiteral("survival"), QStringLiteral("screens/quick/SurvivalScreen.qml"),
                                      Qt::Key_Enter, QStringLiteral("survival_results")});
}
