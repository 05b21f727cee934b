// The account card, the deletion gate and the deletion tile offscreen: what
// each shows in each state, what a click does, what a screen reader hears,
// and a picture of every state in "current" light and "earth" dark.

#include "services/platform/app_lifecycle.h"
#include "services/platform/system_appearance.h"
#include "services/storage/preferences_store.h"
#include "support/picture_file.h"
#include "support/qml_harness.h"
#include "support/quick_items.h"
#include "support/task_wait.h"
#include "theme/theme_provider.h"
#include "widgets/account/account_deletion_states.h"
#include "widgets/account/native_account_card_state.h"

#include <QDir>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString screenshotDir()
{
    const QString dir = qEnvironmentVariable("TAMSEL_BUILD_DIR") + QStringLiteral("/tests/screenshots");
    QDir().mkpath(dir);
    return dir;
}

// The card and the deletion controls as the settings screen will hold them.
const QByteArray kHost = R"(
import QtQuick
import Tamsel
Rectangle {
    id: host
    color: TamselTheme.tms.background
    property bool withAction: true
    property int presses: 0
    property bool busy: false
    property string errorText: ""
    Column {
        x: 24
        y: 24
        width: host.width - 48
        spacing: 24
        NativeAccountCard {
            objectName: "card"
            width: parent.width
            signInAction: host.withAction ? function() { host.presses++ } : null
            busy: host.busy
            errorText: host.errorText
        }
        AccountDeletionGate {
            objectName: "gate"
            width: parent.width
            AccountDeletionTile {
                objectName: "tile"
                width: parent.width
                    snackBars: messages
            }
        }
    }
    SnackBarQueue { id: messages; objectName: "messages" }
    SnackBarHost { queue: messages }
}
)";

struct Views {
    explicit Views(QSize size = QSize(460, 640)) : harness(size)
    {
        // Still pictures: no theme cross-fade, no spinning.
        harness.services().get<SystemAppearance>()->setAnimationsEnabled(false);
        AccountDeletionCallbacks callbacks;
        callbacks.completeDeletion = [this](Json) -> QCoro::Task<Json> {
            ++completions;
            co_return co_await answer.wait();
        };
        callbacks.localUserId = []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("user-1"); };
        callbacks.openPage = [this](QUrl url) -> QCoro::Task<bool> {
            opened.append(url);
            co_return true;
        };
        callbacks.playerGone = [](QString) -> QCoro::Task<std::optional<bool>> { co_return std::nullopt; };
        flow = std::make_unique<AccountDeletionFlow>(callbacks, QStringLiteral("https://id.example.org"), preferences,
                                                     std::make_shared<FakeClock>(), std::make_shared<SeededRandom>(8));
        loaded = harness.loadInline(kHost);
        if (!loaded)
            return;
        gate = harness.root()->findChild<AccountDeletionGateState *>(QStringLiteral("accountDeletionGateState"));
        tile = harness.root()->findChild<AccountDeletionTileState *>(QStringLiteral("accountDeletionTileState"));
        messages = harness.root()->findChild<SnackBarQueue *>(QStringLiteral("messages"));
    }
    // Searched from the window, so items of an open dialog are found too.
    QQuickItem *item(const QString &name) { return findItem(harness.view().contentItem(), name); }
    bool showing(const QString &name)
    {
        QQuickItem *it = item(name);
        return it && it->isVisible() && it->height() > 0;
    }
    void click(const QString &name)
    {
        // Laid out and drawn as it now stands before it is aimed at.
        QSignalSpy frames(&harness.view(), &QQuickWindow::frameSwapped);
        harness.view().update();
        frames.wait(2000);
        QQuickItem *it = item(name);
        ASSERT_NE(it, nullptr) << name.toStdString();
        ASSERT_TRUE(it->isVisible()) << name.toStdString();
        const QPoint centre = it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint();
        QTest::mouseClick(&harness.view(), Qt::LeftButton, {}, centre);
    }
    void support(bool supported)
    {
        gate->setIsSupported([supported]() -> QCoro::Task<bool> { co_return supported; });
        spinUntil([&] { return gate->supported() == supported && !gate->asking(); });
    }
    void theme(TamselPalette palette, ThemeMode mode)
    {
        const auto provider = harness.services().get<ThemeProvider>();
        provider->setPalette(palette);
        provider->setMode(mode);
    }
    bool shot(const QString &name)
    {
        QImage last = harness.grab();
        QImage now;
        const bool still = pollUntil([&] {
            now = harness.grab();
            const bool same = now == last;
            last = now;
            return same;
        }, 20000, 50);
        return still && savePicture(now, screenshotDir() + QStringLiteral("/") + name + QStringLiteral(".png"));
    }

    QmlHarness harness;
    std::shared_ptr<PreferencesStore> preferences = PreferencesStore::inMemory();
    Completion<Json> answer;
    int completions = 0;
    QList<QUrl> opened;
    std::unique_ptr<AccountDeletionFlow> flow;
    bool loaded = false;
    AccountDeletionGateState *gate = nullptr;
    AccountDeletionTileState *tile = nullptr;
    SnackBarQueue *messages = nullptr;
};

#define EXPECT_NO_QML_WARNINGS(v) EXPECT_TRUE((v).harness.warnings().isEmpty()) << (v).harness.warnings().join('\n').toStdString()

} // namespace

TEST(NativeAccountCard, ShowsTheExplanationAndSignsInOnClick)
{
    Views v;
    ASSERT_TRUE(v.loaded) << v.harness.warnings().join('\n').toStdString();
    EXPECT_EQ(v.item(QStringLiteral("accountCardMessage"))->property("text").toString(),
              NativeAccountCardState::explanation());
    EXPECT_EQ(NativeAccountCardState::explanation(),
              QStringLiteral("Optional for playing. New here? Signing in creates your free account. One Tovel account "
                             "works across our apps. Quiz progress stays on this device."));
    EXPECT_TRUE(v.showing(QStringLiteral("accountCardSignIn")));
    EXPECT_FALSE(v.showing(QStringLiteral("accountCardProgress")));
    v.click(QStringLiteral("accountCardSignIn"));
    EXPECT_EQ(v.harness.root()->property("presses").toInt(), 1);
    EXPECT_NO_QML_WARNINGS(v);
}

TEST(NativeAccountCard, BusyShowsTheRingInsteadOfTheButton)
{
    Views v;
    ASSERT_TRUE(v.loaded);
    v.harness.root()->setProperty("busy", true);
    EXPECT_FALSE(v.showing(QStringLiteral("accountCardSignIn")));
    QQuickItem *ring = v.item(QStringLiteral("accountCardProgress"));
    ASSERT_TRUE(v.showing(QStringLiteral("accountCardProgress")));
    EXPECT_EQ(ring->width(), 24);
    EXPECT_EQ(ring->height(), 24);
    auto *accessible = qobject_cast<QQuickItem *>(ring);
    EXPECT_EQ(QQmlProperty::read(accessible, QStringLiteral("Accessible.name"), qmlContext(accessible)).toString(),
              QStringLiteral("Signing in"));
    EXPECT_NO_QML_WARNINGS(v);
}

TEST(NativeAccountCard, AnErrorReplacesTheExplanationAndAMissingActionDisablesTheButton)
{
    Views v;
    ASSERT_TRUE(v.loaded);
    const QString failure = QStringLiteral("Secure sign-in could not complete. Please try again.");
    v.harness.root()->setProperty("errorText", failure);
    EXPECT_EQ(v.item(QStringLiteral("accountCardMessage"))->property("text").toString(), failure);
    EXPECT_TRUE(v.showing(QStringLiteral("accountCardSignIn")));
    v.harness.root()->setProperty("withAction", false);
    EXPECT_FALSE(v.item(QStringLiteral("accountCardSignIn"))->isEnabled());
    EXPECT_NO_QML_WARNINGS(v);
}

TEST(AccountDeletionGate, ShowsTheTileOnlyWhenSupported)
{
    Views v;
    ASSERT_TRUE(v.loaded);
    EXPECT_FALSE(v.showing(QStringLiteral("deleteAccountButton")));
    EXPECT_EQ(v.item(QStringLiteral("gate"))->height(), 0);
    v.support(true);
    EXPECT_TRUE(v.showing(QStringLiteral("deleteAccountButton")));
    EXPECT_GT(v.item(QStringLiteral("gate"))->height(), 0);
    EXPECT_NO_QML_WARNINGS(v);
}

TEST(AccountDeletionTile, ConfirmOpensThePageAndFinishShowsTheOutcome)
{
    Views v;
    ASSERT_TRUE(v.loaded);
    v.support(true);
    v.item(QStringLiteral("tile"))->setProperty("flow", QVariant::fromValue(v.flow.get()));
    EXPECT_EQ(v.item(QStringLiteral("deleteAccountButton"))->property("text").toString(), QStringLiteral("Delete account"));
    EXPECT_FALSE(v.showing(QStringLiteral("finishDeletionButton")));

    // Cancel does nothing.
    v.click(QStringLiteral("deleteAccountButton"));
    ASSERT_TRUE(spinUntil([&] { return v.showing(QStringLiteral("deleteDialogCancel")); }));
    v.click(QStringLiteral("deleteDialogCancel"));
    ASSERT_TRUE(spinUntil([&] { return !v.showing(QStringLiteral("deleteDialogCancel")); }));
    EXPECT_TRUE(v.opened.isEmpty());

    v.click(QStringLiteral("deleteAccountButton"));
    ASSERT_TRUE(spinUntil([&] { return v.showing(QStringLiteral("deleteDialogOpenPage")); }));
    v.click(QStringLiteral("deleteDialogOpenPage"));
    ASSERT_TRUE(spinUntil([&] { return v.tile->pending(); }));
    ASSERT_EQ(v.opened.size(), 1);
    EXPECT_EQ(v.opened.first().path(), QStringLiteral("/account/delete"));
    EXPECT_TRUE(v.showing(QStringLiteral("finishDeletionButton")));
    EXPECT_EQ(v.item(QStringLiteral("deleteAccountButton"))->property("text").toString(),
              QStringLiteral("Open account page again"));

    v.click(QStringLiteral("finishDeletionButton"));
    ASSERT_TRUE(spinUntil([&] { return v.tile->busy(); }));
    EXPECT_FALSE(v.item(QStringLiteral("finishDeletionButton"))->isEnabled());
    EXPECT_FALSE(v.item(QStringLiteral("deleteAccountButton"))->isEnabled());
    v.answer.setValue(Json::parse(R"({"deleted":true})"));
    ASSERT_TRUE(spinUntil([&] { return !v.tile->busy(); }));
    EXPECT_EQ(v.messages->message(), accountDeletionMessage(AccountDeletionOutcome::deleted));
    EXPECT_FALSE(v.showing(QStringLiteral("finishDeletionButton")));
    EXPECT_NO_QML_WARNINGS(v);
}

TEST(AccountViews, Gallery)
{
    struct Theme {
        TamselPalette palette;
        ThemeMode mode;
        const char *name;
    } themes[] = {{TamselPalette::current, ThemeMode::light, "current_light"},
                  {TamselPalette::earth, ThemeMode::dark, "earth_dark"}};
    for (const Theme &theme : themes) {
        const QString suffix = QLatin1String("_") + QLatin1String(theme.name);
        {
            Views v;
            ASSERT_TRUE(v.loaded);
            v.theme(theme.palette, theme.mode);
            EXPECT_TRUE(v.shot(QStringLiteral("account_card_idle") + suffix));
            v.harness.root()->setProperty("busy", true);
            EXPECT_TRUE(v.shot(QStringLiteral("account_card_busy") + suffix));
            v.harness.root()->setProperty("busy", false);
            v.harness.root()->setProperty("errorText",
                                          QStringLiteral("Your guest account could not be linked. Your previous account "
                                                         "remains on this device. Please try again."));
            EXPECT_TRUE(v.shot(QStringLiteral("account_card_error") + suffix));
            v.harness.root()->setProperty("errorText", QString());
            v.harness.root()->setProperty("withAction", false);
            EXPECT_TRUE(v.shot(QStringLiteral("account_card_no_action") + suffix));
            EXPECT_NO_QML_WARNINGS(v);
        }
        {
            Views v;
            ASSERT_TRUE(v.loaded);
            v.theme(theme.palette, theme.mode);
            v.support(true);
            v.item(QStringLiteral("tile"))->setProperty("flow", QVariant::fromValue(v.flow.get()));
            EXPECT_TRUE(v.shot(QStringLiteral("account_deletion_tile_idle") + suffix));
            v.click(QStringLiteral("deleteAccountButton"));
            ASSERT_TRUE(spinUntil([&] { return v.showing(QStringLiteral("deleteDialogOpenPage")); }));
            pollUntil([] { return false; }, 300, 50); // the dialog's entrance
            EXPECT_TRUE(v.shot(QStringLiteral("account_deletion_dialog") + suffix));
            v.click(QStringLiteral("deleteDialogOpenPage"));
            ASSERT_TRUE(spinUntil([&] { return v.tile->pending(); }));
            pollUntil([] { return false; }, 300, 50);
            EXPECT_TRUE(v.shot(QStringLiteral("account_deletion_tile_pending") + suffix));
            v.click(QStringLiteral("finishDeletionButton"));
            ASSERT_TRUE(spinUntil([&] { return v.tile->busy(); }));
            EXPECT_TRUE(v.shot(QStringLiteral("account_deletion_tile_busy") + suffix));
            v.answer.setValue(Json::parse(R"({"deleted":false})"));
            ASSERT_TRUE(spinUntil([&] { return !v.tile->busy(); }));
            EXPECT_TRUE(v.shot(QStringLiteral("account_deletion_tile_message") + suffix));
            EXPECT_NO_QML_WARNINGS(v);
        }
    }
}
