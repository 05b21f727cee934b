// Journeys through the real app: a start over a preferences file that cannot
// be read goes on as a new player and tells the player, once, what became of
// the file.
#include "support/app_harness.h"

#include "services/storage/preferences_store.h"
#include "support/log_capture.h"
#include "support/test_util.h"
#include "support/unprivileged_rerun.h"

#include <QDateTime>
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

// Journey through the real app over a preferences file it cannot use: one
// the player's account may not read, or a folder in its place. The app
// starts as a new player, tells the player why their progress can't be read
// or saved here, logs it at the default level, and leaves the file exactly
// as it was, at exit too. Root reads any file, so this runs as nobody.
TEST(DamagedPreferences, AFileThatCannotBeReadIsLeftAsItIsAndThePlayerToldWhy)
{
    RUN_AS_UNPRIVILEGED_USER();
    const struct {
        const char *name;
        bool folder;
        QString reason;
    } cases[] = {
        {"no permission to read", false, QStringLiteral("there is no permission to read the file")},
        {"a folder in its place", true, QStringLiteral("a folder is where the file should be")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        AppHarness app;
        const QFileInfo preferences(PreferencesStore::defaultPath());
        const QString path = preferences.absoluteFilePath();
        ASSERT_TRUE(QDir().mkpath(preferences.absolutePath()));
        const QByteArray saved(R"({"onboarding_complete":true,"score_history":[]})");
        if (c.folder) {
            ASSERT_TRUE(QDir().mkdir(path));
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(saved);
            file.close();
            ASSERT_TRUE(QFile::setPermissions(path, QFile::Permissions()));
            ASSERT_FALSE(QFile(path).open(QIODevice::ReadOnly)) << "this user can read a file of mode 0000";
        }
        const QFileInfo before(path);
        const QDateTime modified = before.lastModified();
        const QFile::Permissions permissions = before.permissions();

        LogCapture log;
        ASSERT_TRUE(app.start()) << app.warnings().join('\n').toStdString();
        QQuickItem *message = app.waitFor(QStringLiteral("damagedPreferencesMessage"));
        ASSERT_NE(message, nullptr);
        const QString text = message->property("text").toString();
        EXPECT_TRUE(text.contains(c.reason)) << text.toStdString();
        EXPECT_TRUE(text.contains(path)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("nothing from this session will be kept"))) << text.toStdString();
        const QStringList lines = log.linesWith(c.reason);
        ASSERT_EQ(lines.size(), 1) << log.lines.join('\n').toStdString();
        EXPECT_TRUE(lines.first().contains(path));

        // A new player, whose first choices are kept for the run only.
        app.pressKey(Qt::Key_Escape);
        ASSERT_TRUE(app.waitUntilGone(QStringLiteral("damagedPreferencesMessage")));
        ASSERT_TRUE(app.click(QStringLiteral("welcome_skip")));
        ASSERT_NE(app.waitFor(QStringLiteral("mainScaffold")), nullptr);
        EXPECT_TRUE(app.warnings().isEmpty()) << app.warnings().join('\n').toStdString();
        app.stop();

        // Untouched through the run and its end.
        const QFileInfo after(path);
        EXPECT_EQ(after.isDir(), c.folder);
        EXPECT_EQ(after.lastModified(), modified);
        EXPECT_EQ(after.permissions(), permissions);
        EXPECT_EQ(QDir(preferences.absolutePath()).entryList({preferences.fileName() + QStringLiteral(".*")}),
                  QStringList());
        if (!c.folder) {
            ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), saved);
        } else {
            EXPECT_TRUE(QDir(path).isEmpty());
        }
    }
}
