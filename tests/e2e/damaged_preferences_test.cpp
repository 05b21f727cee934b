// Journey through the real app: a start over an unreadable preferences file
// goes on as a new player and tells the player, once, where the file was kept.
#include "support/app_harness.h"

#include "services/storage/preferences_store.h"
#include "support/test_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickItem>

#include <gtest/gtest.h>

TEST(DamagedPreferences, AGarbageFileIsKeptAndThePlayerToldWhereOnce)
{
    const QByteArray garbage("\x89PNG\r\n\x1a\n{\"onboarding_complete\":tru");
    std::shared_ptr<QTemporaryDir> home;
    QString copy;
    {
        AppHarness app;
        home = app.home();
        const QFileInfo preferences(PreferencesStore::defaultPath());
        ASSERT_TRUE(QDir().mkpath(preferences.absolutePath()));
        {
            QFile file(preferences.absoluteFilePath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(garbage);
        }
        ASSERT_TRUE(app.start()) << app.warnings().join('\n').toStdString();

        QQuickItem *message = app.waitFor(QStringLiteral("damagedPreferencesMessage"));
        ASSERT_NE(message, nullptr);
        const QStringList kept = preferences.absoluteDir().entryList({preferences.fileName() + QStringLiteral(".corrupt-*")});
        ASSERT_EQ(kept.size(), 1);
        copy = preferences.absoluteDir().filePath(kept.first());
        EXPECT_TRUE(message->property("text").toString().contains(copy)) << message->property("text").toString().toStdString();
        app.screenshot(QStringLiteral("journey_damaged_preferences"));

        app.pressKey(Qt::Key_Escape);
        ASSERT_TRUE(app.waitUntilGone(QStringLiteral("damagedPreferencesMessage")));
        // A new player.
        ASSERT_TRUE(app.click(QStringLiteral("welcome_skip")));
        ASSERT_NE(app.waitFor(QStringLiteral("mainScaffold")), nullptr);
        EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
    }

    // The copy is the file as it was; the next start reads the new file and says nothing.
    QFile kept(copy);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), garbage);
    AppHarness again(home);
    ASSERT_TRUE(again.start()) << again.warnings().join('\n').toStdString();
    ASSERT_NE(again.waitFor(QStringLiteral("mainScaffold")), nullptr);
    EXPECT_EQ(again.find(QStringLiteral("damagedPreferencesMessage")), nullptr);
    EXPECT_TRUE(again.warnings().isEmpty()) << again.warnings().join('\n').toStdString();
}
