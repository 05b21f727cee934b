/*
 * Drives the share and file selector plug-ins through their channels, with a real window whose
 * file dialogs are answered by simulated mouse and keyboard input. A call returns only once its
 * dialog is answered, so each test first arms a polling timer, which then finds and works the
 * dialog while the call waits. The results are checked in the call's outcome, on the clipboard and
 * in files of a temporary folder. Further tests cover an engine without a window and the text of
 * the dialog's name filter.
 */
#include "support/channel_call.h"
#include "channel_names.h"
#include "engine.h"
#include "file_selector_plugin.h"
#include "share_plugin.h"

#include "support/quick_items.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include <gtest/gtest.h>

namespace {

void click(QQuickWindow &window, QQuickItem *item)
{
    QTest::mouseClick(&window, Qt::LeftButton, {}, sceneCentre(item));
}

// Answers the next file dialog with the given name once it is on screen, as
// a person would: in the target's folder, a save dialog gets the name typed
// into its name field and an open dialog the file clicked in its list; then
// the accept button is clicked. With no `file`, Escape dismisses the dialog.
void answerFileDialog(QTimer &poll, QQuickWindow &window, const QString &objectName, const QString &file)
{
    // The same timer can serve several answers, so handlers from an earlier one are dropped first;
    // otherwise both would act on the next dialog.
    QObject::disconnect(&poll, nullptr, nullptr, nullptr);
    // The handler runs long after this function has returned, so the flag is shared with it and
    // not kept on the stack. The window is captured by reference and has to outlive the timer.
    auto picked = std::make_shared<bool>(false);
    // Every tick looks at the dialog afresh and takes at most one step, then returns so that the
    // event loop can react. Saving "saved.png" takes a tick to set the folder, one to type the
    // name and one to click Save, with idle ticks in between while something is not ready.
    QObject::connect(&poll, &QTimer::timeout, &poll, [&poll, &window, objectName, file, picked] {
        QObject *dialog = window.findChild<QObject *>(objectName);
        QQuickItem *list = findVisibleItem(window.contentItem(), QStringLiteral("fileDialogListView"));
        if (!dialog || !dialog->property("visible").toBool() || !list)
            return;
        if (file.isEmpty()) {
            poll.stop();
            QTest::keyClick(&window, Qt::Key_Escape);
            return;
        }
        const QUrl url = QUrl::fromLocalFile(file);
        const QUrl folder = url.adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash);
        // The folder comes before the name or the list entry, since the later steps give only a
        // bare file name or look for an entry of that folder.
        if (dialog->property("currentFolder").toUrl() != folder) {
            dialog->setProperty("currentFolder", folder);
            return; // the folder loads on the loop
        }
        // The mode decides both the label of the accept button and whether a name is typed or an
        // entry clicked.
        const bool save = dialog->property("fileMode").toInt() == 2;
        const QString label = save ? QStringLiteral("Save") : QStringLiteral("Open");
        QQuickItem *accept = findVisibleItem(window.contentItem(), [&](QQuickItem *item) {
            return item->inherits("QQuickAbstractButton") && textOf(item) == label;
        });
        if (!accept)
            return;
        if (save) {
            QQuickItem *name = findVisibleItem(window.contentItem(), QStringLiteral("fileNameTextField"));
            // Once the field shows the wanted name this test is false, and the tick goes on to the
            // accept button instead of typing again.
            if (name && textOf(name) != QFileInfo(file).fileName()) {
                click(window, name);
                QTest::keySequence(&window, QKeySequence::SelectAll);
                typeKeys(&window, QFileInfo(file).fileName());
                // Return ends the edit; the name counts from then on.
                QTest::keyClick(&window, Qt::Key_Return);
                return;
            }
        } else if (!*picked) {
            // Entries are compared by full URL, so nothing matches until the target folder's own
            // list has been filled; until then the next tick tries again.
            QQuickItem *entry = findVisibleItem(list, [&](QQuickItem *item) { return item->property("file").toUrl() == url; });
            if (!entry)
                return;
            click(window, entry);
            *picked = true;
            return;
        }
        // The accept button waits for a file.
        if (!accept->isEnabled())
            return;
        // The timer stops before the click, so no further tick can answer the same dialog twice.
        poll.stop();
        click(window, accept);
    });
    poll.start(10);
}

// A file that cannot be opened reads as empty. The card is not empty, so comparing a target with
// it also catches a target that was never written.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class DialogPluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Items are clicked at their place in the scene, so the window needs a real size and has
        // to be exposed before a dialog opens in it.
        m_window.resize(1280, 720);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        // The view gives the plug-ins a window for their dialogs; DialogPluginWithoutWindowTest
        // shows the answer when there is none.
        m_engine.setView(&m_window);
        RegisterFileSelectorPlugin(m_engine.registrarForPlugin(QStringLiteral("FileSelectorPlugin")));
        RegisterSharePlugin(m_engine.registrarForPlugin(QStringLiteral("SharePlugin")));
        // The local QFile closes when SetUp ends, which flushes the bytes before a test reads the
        // card by its path.
        QFile card(m_dir.filePath(QStringLiteral("tamsel_score.png")));
        ASSERT_TRUE(card.open(QIODevice::WriteOnly));
        card.write("\x89PNG\r\n\x1a\nnot really a picture");
    }

    QString card() const { return m_dir.filePath(QStringLiteral("tamsel_score.png")); }

    void answerDialog(const QString &objectName, const QString &file) { answerFileDialog(m_answerer, m_window, objectName, file); }

    // A call on this engine's channels.
    ChannelOutcome callChannel(const QString &channel, const QString &method, const QVariant &arguments = {}) const
    {
        return ::callChannel(*m_engine.channels(), channel, method, arguments);
    }

    QTemporaryDir m_dir;
    Engine m_engine{EngineProject{}};
    // Goes before the engine, as the host's window does, taking its dialogs along.
    QQuickWindow m_window;
    // Owned by the test, so an answer never outlives it into the next one.
    QTimer m_answerer;
};

TEST_F(DialogPluginTest, ShareTextGoesToTheClipboard)
{
    const QString text = QStringLiteral("Tamsel\n7/10 (70%)\n✅✅❌");
    const ChannelOutcome outcome = callChannel(QString::fromLatin1(Channels::share), QStringLiteral("shareText"), QVariantMap{{"text", text}});
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.value.toMap().value("status").toString(), QStringLiteral("copied"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
}

TEST_F(DialogPluginTest, ShareFilesSavesWhereTheUserChoseAndCopiesTheText)
{
    // Nothing exists at the target beforehand, so equal contents can only come from the save.
    const QString target = m_dir.filePath(QStringLiteral("saved.png"));
    answerDialog(QStringLiteral("tamselSaveFileDialog"), target);
    const ChannelOutcome outcome = callChannel(QString::fromLatin1(Channels::share), QStringLiteral("shareFiles"),
                                               QVariantMap{{"paths", QStringList{card()}}, {"text", "From Tamsel!"}});
    ASSERT_TRUE(outcome.ok()) << outcome.errorCode->toStdString();
    EXPECT_EQ(outcome.value.toMap().value("status").toString(), QStringLiteral("saved"));
    EXPECT_EQ(readAll(target), readAll(card()));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("From Tamsel!"));
}

TEST_F(DialogPluginTest, ShareFilesDismissed)
{
    // An empty file name makes the answer an Escape. Dismissing is a successful call with its own
    // status, not an error.
    answerDialog(QStringLiteral("tamselSaveFileDialog"), {});
    const ChannelOutcome outcome = callChannel(QString::fromLatin1(Channels::share), QStringLiteral("shareFiles"),
                                               QVariantMap{{"paths", QStringList{card()}}, {"text", "t"}});
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.value.toMap().value("status").toString(), QStringLiteral("dismissed"));
}

TEST_F(DialogPluginTest, ShareFilesOfAMissingFileIsUnavailable)
{
    // No answer is armed here: the missing file has to be noticed without a dialog that somebody
    // must close.
    const ChannelOutcome outcome = callChannel(QString::fromLatin1(Channels::share), QStringLiteral("shareFiles"),
                                               QVariantMap{{"paths", QStringList{m_dir.filePath("gone.png")}}, {"text", "t"}});
    EXPECT_EQ(outcome.errorCode, QStringLiteral("unavailable"));
}

TEST_F(DialogPluginTest, OpenFileAnswersThePickedFile)
{
    // The upper-case suffix against lower-case extensions checks that the dialog still offers the
    // file.
    const QString photo = m_dir.filePath(QStringLiteral("label.JPG"));
    QFile file(photo);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1234, 'x'));
    // Closing flushes the 1234 bytes, so the size is right on disk before the plug-in reports it.
    file.close();
    answerDialog(QStringLiteral("tamselOpenFileDialog"), photo);
    const ChannelOutcome outcome =
        callChannel(QString::fromLatin1(Channels::fileSelector), QStringLiteral("openFile"),
                    QVariantMap{{"label", "JPEG or PNG photo"}, {"extensions", QStringList{"jpg", "jpeg", "png"}}});
    ASSERT_TRUE(outcome.ok()) << outcome.errorCode->toStdString();
    const QVariantMap picked = outcome.value.toMap();
    EXPECT_EQ(picked.value("path").toString(), photo);
    EXPECT_EQ(picked.value("name").toString(), QStringLiteral("label.JPG"));
    EXPECT_EQ(picked.value("size").toLongLong(), 1234);
}

TEST_F(DialogPluginTest, OpenFileCancelledAnswersNothing)
{
    answerDialog(QStringLiteral("tamselOpenFileDialog"), {});
    const ChannelOutcome outcome = callChannel(QString::fromLatin1(Channels::fileSelector), QStringLiteral("openFile"),
                                               QVariantMap{{"label", "JPEG or PNG photo"}, {"extensions", QStringList{"png"}}});
    ASSERT_TRUE(outcome.ok());
    EXPECT_TRUE(outcome.value.isNull());
}

// The window closing under an open dialog takes the dialog along; the
// call answers that nothing was picked instead of waiting for ever.
TEST_F(DialogPluginTest, OpenFileWhoseDialogGoesWithItsWindowAnswersNothing)
{
    // The handler deletes the dialog from within the event loop of the waiting call. It stops the
    // timer first, and only the dialog goes while the window stays.
    QObject::connect(&m_answerer, &QTimer::timeout, &m_answerer, [this] {
        if (QObject *dialog = m_window.findChild<QObject *>(QStringLiteral("tamselOpenFileDialog"))) {
            m_answerer.stop();
            delete dialog;
        }
    });
    m_answerer.start(10);
    // The call carries no label and no extensions, which the plug-in has to accept.
    const ChannelOutcome outcome = callChannel(QString::fromLatin1(Channels::fileSelector), QStringLiteral("openFile"));
    ASSERT_TRUE(outcome.ok());
    EXPECT_TRUE(outcome.value.isNull());
}

TEST(DialogPluginWithoutWindowTest, FileDialogsAreUnavailable)
{
    Engine engine{EngineProject{}};
    RegisterFileSelectorPlugin(engine.registrarForPlugin(QStringLiteral("FileSelectorPlugin")));
    RegisterSharePlugin(engine.registrarForPlugin(QStringLiteral("SharePlugin")));
    QTemporaryDir dir;
    QFile card(dir.filePath(QStringLiteral("card.png")));
    // The file really exists, because a missing one gives the same "unavailable" and would hide
    // whether the window was the reason.
    ASSERT_TRUE(card.open(QIODevice::WriteOnly) && card.write("png") == 3);
    card.close();
    EXPECT_EQ(callChannel(*engine.channels(), QString::fromLatin1(Channels::fileSelector), QStringLiteral("openFile")).errorCode,
              QStringLiteral("unavailable"));
    EXPECT_EQ(callChannel(*engine.channels(), QString::fromLatin1(Channels::share), QStringLiteral("shareFiles"),
                          QVariantMap{{"paths", QStringList{card.fileName()}}})
                  .errorCode,
              QStringLiteral("unavailable"));
}

struct FilterCase {
    const char *name;
    const char *label;
    QStringList extensions;
    const char *filter;
};

class NameFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(NameFilterTest, BuildsTheDialogFilter)
{
    EXPECT_EQ(FileSelectorNameFilter(QString::fromLatin1(GetParam().label), GetParam().extensions),
              QString::fromLatin1(GetParam().filter));
}

// In the second case "*" and "png;rm" hold characters that mean something in a filter and are left
// out, so only png remains, in both cases of letters. Parentheses go from the label because they
// mark the pattern list. With "../x" nothing usable is left and the whole filter is empty, label
// included.
INSTANTIATE_TEST_SUITE_P(
    Table, NameFilterTest,
    ::testing::Values(FilterCase{"photo", "JPEG or PNG photo", {"jpg", "jpeg", "png"},
                                 "JPEG or PNG photo (*.jpg *.JPG *.jpeg *.JPEG *.png *.PNG)"},
                      FilterCase{"unsafePatternsDropped", "Photo", {"*", "png;rm", "png"}, "Photo (*.png *.PNG)"},
                      FilterCase{"parenthesesInLabel", "Photo (any)", {"png"}, "Photo any (*.png *.PNG)"},
                      FilterCase{"noUsableExtension", "Photo", {"../x"}, ""}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
