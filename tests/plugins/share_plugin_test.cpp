#include "support/channel_call.h"
#include "channel_names.h"
#include "engine.h"
#include "file_selector_plugin.h"
#include "share_plugin.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Answers the next file dialog with the given name once it is on screen:
// accepts it with `file`, or rejects it when `file` is empty. The name is
// written into the dialog's file name field, as a person would type it:
// QFileDialog::selectFile leaves that field alone once it has the focus, and
// whether the shown dialog has been activated yet depends on timing.
void answerFileDialog(QTimer &poll, const QString &objectName, const QString &file)
{
    QObject::disconnect(&poll, nullptr, nullptr, nullptr);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&poll, objectName, file] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            if (!dialog || dialog->objectName() != objectName || !dialog->isVisible())
                continue;
            if (file.isEmpty()) {
                poll.stop();
                dialog->reject();
                return;
            }
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!name)
                return;
            if (dialog->selectedFiles() != QStringList{file}) {
                dialog->setDirectory(QFileInfo(file).absolutePath());
                name->setText(QFileInfo(file).fileName());
                return; // accepted on a later look, once the dialog reads the name back
            }
            poll.stop();
            QMetaObject::invokeMethod(dialog, "accept");
            return;
        }
    });
    poll.start(10);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class DialogPluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterFileSelectorPlugin(m_engine.registrarForPlugin(QStringLiteral("FileSelectorPlugin")));
        RegisterSharePlugin(m_engine.registrarForPlugin(QStringLiteral("SharePlugin")));
        QFile card(m_dir.filePath(QStringLiteral("tamsel_score.png")));
        ASSERT_TRUE(card.open(QIODevice::WriteOnly));
        card.write("\x89PNG\r\n\x1a\nnot really a picture");
    }

    QString card() const { return m_dir.filePath(QStringLiteral("tamsel_score.png")); }

    void answerDialog(const QString &objectName, const QString &file) { answerFileDialog(m_answerer, objectName, file); }

    // A call on this engine's channels.
    ChannelOutcome callChannel(const QString &channel, const QString &method, const QVariant &arguments = {}) const
    {
        return ::callChannel(*m_engine.channels(), channel, method, arguments);
    }

    QTemporaryDir m_dir;
    Engine m_engine{EngineProject{}};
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
    answerDialog(QStringLiteral("tamselSaveFileDialog"), {});
    const ChannelOutcome outcome = callChannel(QString::fromLatin1(Channels::share), QStringLiteral("shareFiles"),
                                               QVariantMap{{"paths", QStringList{card()}}, {"text", "t"}});
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.value.toMap().value("status").toString(), QStringLiteral("dismissed"));
}

TEST_F(DialogPluginTest, ShareFilesOfAMissingFileIsUnavailable)
{
    const ChannelOutcome outcome = callChannel(QString::fromLatin1(Channels::share), QStringLiteral("shareFiles"),
                                               QVariantMap{{"paths", QStringList{m_dir.filePath("gone.png")}}, {"text", "t"}});
    EXPECT_EQ(outcome.errorCode, QStringLiteral("unavailable"));
}

TEST_F(DialogPluginTest, OpenFileAnswersThePickedFile)
{
    const QString photo = m_dir.filePath(QStringLiteral("label.JPG"));
    QFile file(photo);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1234, 'x'));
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

INSTANTIATE_TEST_SUITE_P(
    Table, NameFilterTest,
    ::testing::Values(FilterCase{"photo", "JPEG or PNG photo", {"jpg", "jpeg", "png"},
                                 "JPEG or PNG photo (*.jpg *.JPG *.jpeg *.JPEG *.png *.PNG)"},
                      FilterCase{"unsafePatternsDropped", "Photo", {"*", "png;rm", "png"}, "Photo (*.png *.PNG)"},
                      FilterCase{"parenthesesInLabel", "Photo (any)", {"png"}, "Photo any (*.png *.PNG)"},
                      FilterCase{"noUsableExtension", "Photo", {"../x"}, ""}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
