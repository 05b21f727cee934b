/*
 * The notice is checked in two layers: the state object alone, then the QML dialog in a window.
 * The state tests feed in a path or a reason and follow pending, the message and the number of
 * change signals through to dismissal. The dialog tests set copyPath in inline QML, wait for the
 * popup to open, and close it with key presses.
 */
#include "widgets/storage/damaged_preferences_notice_state.h"

#include "support/qml_harness.h"
#include "support/test_util.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Shared by both layers; the message has to contain this path unchanged, so the player can find
// the file.
const QString kCopy = QStringLiteral("/home/p/.local/share/tamsel/preferences.json.corrupt-1765800000000");

} // namespace

TEST(DamagedPreferencesNoticeState, PendingOnceForACopyUntilClosed)
{
    DamagedPreferencesNoticeState state;
    // Watches from before the first change, so the counts below cover the whole life of the state:
    // one for opening, one for closing.
    QSignalSpy pending(&state, &DamagedPreferencesNoticeState::pendingChanged);
    EXPECT_FALSE(state.pending());
    EXPECT_TRUE(state.message().isEmpty());

    state.setCopyPath(kCopy);
    EXPECT_TRUE(state.pending());
    EXPECT_EQ(pending.count(), 1);
    EXPECT_TRUE(state.message().startsWith(QStringLiteral("Tamsel could not read your saved progress")));
    EXPECT_TRUE(state.message().endsWith(kCopy));

    state.dismiss();
    EXPECT_FALSE(state.pending());
    EXPECT_EQ(pending.count(), 2);
    // Told once: a path set again does not bring it back.
    state.setCopyPath(kCopy + QStringLiteral("2"));
    // Dismissing when nothing is pending must be silent, so the count stays at 2.
    state.dismiss();
    EXPECT_FALSE(state.pending());
    EXPECT_EQ(pending.count(), 2);
}

// A file that could not be used at all is told with its reason and path,
// and that the session is not kept; the damaged-copy wording does not show.
TEST(DamagedPreferencesNoticeState, TellsWhyAFileCouldNotBeUsed)
{
    const QString path = QStringLiteral("/home/p/.local/share/Tovel/tamsel/preferences.json");
    DamagedPreferencesNoticeState state;
    QSignalSpy pending(&state, &DamagedPreferencesNoticeState::pendingChanged);
    // The reason comes first on purpose: by itself it must neither open the notice nor emit a
    // change, and the path that follows brings exactly one signal.
    state.setUnreadableReason(QStringLiteral("there is no permission to read the file"));
    EXPECT_FALSE(state.pending()) << "a reason alone names no file";
    state.setUnreadablePath(path);
    EXPECT_TRUE(state.pending());
    EXPECT_EQ(pending.count(), 1);
    // Compared as a whole, since the reason is set into the middle of the sentence and the path
    // stands on its own last line.
    EXPECT_EQ(state.message(),
              QStringLiteral("Tamsel can't read or save your progress and settings here: there is no permission to "
                             "read the file. It started fresh, and nothing from this session will be kept. The file "
                             "was left as it is:\n")
                  + path);
    state.dismiss();
    EXPECT_FALSE(state.pending());
}

// The dialog opens by itself when there is a copy to tell of, names it, and
// closes with Escape or with its OK button pressed from the keyboard.
TEST(DamagedPreferencesNotice, OpensWithTheCopyAndClosesFromTheKeyboard)
{
    // Escape closes the dialog itself, while Return and Space act through the focused button. Each
    // key gets a new window because closing ends the notice.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Space}) {
        QmlHarness harness(QSize(800, 600));
        // The path is pasted into a QML string literal, which works as long as it contains no
        // quotes or backslashes.
        ASSERT_TRUE(harness.loadInline("import QtQuick\nimport Tamsel\n"
                                       "Rectangle { color: \"white\"\n"
                                       "  DamagedPreferencesNotice { copyPath: \"" + kCopy.toUtf8() + "\" } }\n"))
            << harness.warnings().join('\n').toStdString();
        QObject *notice = harness.find(QStringLiteral("damagedPreferencesNotice"));
        ASSERT_NE(notice, nullptr);
        // "opened" turns true only after any opening transition has ended, so the key is not sent
        // to a dialog still on its way in.
        ASSERT_TRUE(spinUntil([&] { return notice->property("opened").toBool(); }));
        auto *message = harness.find<QQuickItem>(QStringLiteral("damagedPreferencesMessage"));
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->property("text").toString().contains(kCopy));
        auto *ok = harness.find<QQuickItem>(QStringLiteral("damagedPreferencesOk"));
        ASSERT_NE(ok, nullptr);
        // Checked before the key press, because without focus on the button Return and Space would
        // have nothing to press.
        EXPECT_TRUE(ok->hasActiveFocus()) << "focus moves into the dialog";

        QTest::keyClick(&harness.view(), key);
        // A closing transition may keep the dialog visible for a while after the key, so its end
        // is waited for.
        EXPECT_TRUE(spinUntil([&] { return !notice->property("visible").toBool(); })) << key;
        EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    }
}

TEST(DamagedPreferencesNotice, StaysClosedWithNothingToTell)
{
    QmlHarness harness(QSize(800, 600));
    ASSERT_TRUE(harness.loadInline("import QtQuick\nimport Tamsel\n"
                                   "Rectangle { color: \"white\"\n"
                                   "  DamagedPreferencesNotice { copyPath: \"\" } }\n"))
        << harness.warnings().join('\n').toStdString();
    QObject *notice = harness.find(QStringLiteral("damagedPreferencesNotice"));
    ASSERT_NE(notice, nullptr);
    // Lets queued events run before the check, so that a dialog opening just after loading would
    // still be caught.
    QTest::qWait(0);
    EXPECT_FALSE(notice->property("visible").toBool());
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}
