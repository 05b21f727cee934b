/*
 * Follows a share from its text through the private folder and the PNG file to the call on the
 * share channel. A recorder answers or refuses on "tamsel/share", so the tests can read the method
 * names and arguments that were sent. Files go to temporary folders, and one test captures the
 * delayed deletions to run them by hand in a chosen order. A share's task is awaited before its
 * calls are read.
 */
#include "services/share/share_card_service.h"

#include "message_channel.h"
#include "services/share/share_files.h"
#include "services/storage/asset_store.h"
#include "support/question_fixtures.h"
#include "support/task_wait.h"
#include "support/test_util.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The share plug-in as the service sees it: records each call; refuses
// files when told to.
struct ShareRecorder {
    std::shared_ptr<ChannelRegistry> channels = std::make_shared<ChannelRegistry>();
    QList<QPair<QString, QVariantMap>> calls;
    bool refuseFiles = false;

    // The handler captures this and sits in a registry shared with the service, so the recorder
    // must stay at its address and outlive the calls made through channels.
    ShareRecorder()
    {
        channels->setHandler(QStringLiteral("tamsel/share"), [this](QString method, QVariant arguments) -> QCoro::Task<QVariant> {
            // Recorded before any refusal, so a refused shareFiles still counts as a call and the
            // fallback comes second in the list.
            calls.append({method, arguments.toMap()});
            if (method == QStringLiteral("shareFiles") && refuseFiles)
                throw ChannelError(QStringLiteral("unavailable"), QStringLiteral("cannot share files"));
            co_return QVariantMap{{QStringLiteral("status"), QStringLiteral("saved")}};
        });
    }
};

std::shared_ptr<AssetStore> shippedAssets()
{
    return std::make_shared<AssetStore>(AssetStore::libraryAssetsFolder());
}

} // namespace

TEST(ShareCardService, TheScoreTextHasItsLinesAndMarks)
{
    // The marks line follows the list and not the total: three answers give three marks although
    // the score is out of 10.
    const QString text = ShareCardService::buildScoreTextShare(
        7, 3, QStringLiteral("Curious Sprout"), 10, QList<bool>{true, true, false});
    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], QStringLiteral("Tamsel"));
    EXPECT_EQ(lines[1], QStringLiteral("7/10 (70%)"));
    EXPECT_EQ(lines[2], QStringLiteral("✅✅❌"));
    EXPECT_EQ(lines[3], QStringLiteral("Title: Curious Sprout"));
    EXPECT_EQ(lines[4], QStringLiteral("🔥 3-day streak"));
    EXPECT_EQ(lines[5], QString());
    EXPECT_TRUE(lines[6].startsWith(QStringLiteral("Play free: ")));
    EXPECT_TRUE(lines[6].endsWith(QStringLiteral("?utm_source=share&utm_medium=social")));
    // The link is written without a scheme.
    EXPECT_FALSE(lines[6].contains(QStringLiteral("://")));

    // No questions, no streak, no marks.
    const QString bare = ShareCardService::buildScoreTextShare(0, 0, QStringLiteral("T"), 0, QList<bool>{});
    // A total of 0 gives 0% instead of a division by zero. The marks and streak lines are left out
    // altogether, so the only blank line is the one before the link.
    EXPECT_TRUE(bare.startsWith(QStringLiteral("Tamsel\n0/0 (0%)\nTitle: T\n\nPlay free: ")));
}

TEST(ShareCardService, TheShareFolderIsPrivateAndLinksAreNotFollowed)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString folder = ShareFiles::privateFolder(base.path());
    struct stat info {};
    // privateFolder() has already created the folder at this point. lstat() describes the entry
    // itself and would not follow a link, and the mask 0777 strips the file type bits from the
    // mode.
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Opened up by someone: made private again.
    ::chmod(QFile::encodeName(folder).constData(), 0777);
    ShareFiles::privateFolder(base.path());
    ::lstat(QFile::encodeName(folder).constData(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A link where a share file goes is refused, and its target untouched.
    const QString victim = base.filePath(QStringLiteral("victim.txt"));
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    v.write("keep");
    v.close();
    // This is the name a score share writes to, so the link sits exactly where the service would
    // put its image.
    const QString planted = folder + QStringLiteral("/tamsel_score.png");
    ASSERT_TRUE(QFile::link(victim, planted));
    EXPECT_THROW(ShareFiles::write(planted, "png"), ShareFiles::ShareFileError);
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    // Reading the old content back shows that the refused write neither truncated nor replaced the
    // target.
    EXPECT_EQ(v.readAll(), QByteArray("keep"));

    // A link in the folder's place is refused too.
    QTemporaryDir other;
    const QString linkedBase = other.path();
    // The name must match the one privateFolder() builds from the user id, or the link would not
    // be met. It points to a real folder of the same user, so being a link is what gets it
    // refused.
    ASSERT_TRUE(QFile::link(base.path(), linkedBase + QStringLiteral("/tamsel-") + QString::number(::getuid())));
    EXPECT_THROW(ShareFiles::privateFolder(linkedBase), ShareFiles::ShareFileError);
}

TEST(ShareCardService, AScoreShareHandsTheFileAndTheTextWithoutMarks)
{
    QTemporaryDir base;
    ShareRecorder share;
    ShareCardService service(share.channels, shippedAssets(), {.temporaryFolder = base.path()});
    waitForTask(service.shareScoreCard(4, 2, QStringLiteral("Bean Counter"), 5));
    ASSERT_EQ(share.calls.size(), 1);
    EXPECT_EQ(share.calls[0].first, QStringLiteral("shareFiles"));
    const QStringList paths = share.calls[0].second.value(QStringLiteral("paths")).toStringList();
    ASSERT_EQ(paths.size(), 1);
    EXPECT_TRUE(paths[0].endsWith(QStringLiteral("/tamsel_score.png")));
    // The same call without the list of answers: the text handed over with a file has no marks
    // line.
    EXPECT_EQ(share.calls[0].second.value(QStringLiteral("text")).toString(),
        ShareCardService::buildScoreTextShare(4, 2, QStringLiteral("Bean Counter"), 5));
    // The image is still on disk after the task has ended, because its deletion is put off by
    // 300000 ms, five minutes.
    const QImage written(paths[0]);
    EXPECT_EQ(written.size(), QSize(1080, 1350));
}

TEST(ShareCardService, AShareThatCannotHandFilesSharesTheTextAlone)
{
    QTemporaryDir base;
    ShareRecorder share;
    share.refuseFiles = true;
    ShareCardService service(share.channels, shippedAssets(), {.temporaryFolder = base.path()});
    const QuestionPtr question = Question::fromJson(questionJson(7, {{"category", "history"}}));
    waitForTask(service.shareFactCard(question));
    // First the refused shareFiles, then shareText with the text alone.
    ASSERT_EQ(share.calls.size(), 2);
    EXPECT_EQ(share.calls[1].first, QStringLiteral("shareText"));
    EXPECT_EQ(share.calls[1].second.value(QStringLiteral("text")).toString(), ShareCardService::factText(*question));
    EXPECT_TRUE(share.calls[1].second.value(QStringLiteral("text")).toString().endsWith(QStringLiteral("\n\nFrom Tamsel!")));

    // No share channel at all: nothing reaches the caller.
    ShareCardService lonely(std::make_shared<ChannelRegistry>(), shippedAssets(), {.temporaryFolder = base.path()});
    waitForTask(lonely.shareFactCard(question));
}

// An older share's deletion never removes the newer share's file.
TEST(ShareCardService, AnOlderShareNeverDeletesTheNewerFile)
{
    QTemporaryDir base;
    ShareRecorder share;
    QList<QPair<std::chrono::milliseconds, std::function<void()>>> deletions;
    // The hook stores the work instead of running it, so the test decides when each deletion
    // happens. It holds deletions by reference, which is why the list is declared before the
    // service.
    ShareCardService service(share.channels, shippedAssets(),
        {.temporaryFolder = base.path(), .runLater = [&](auto delay, auto work) { deletions.append({delay, work}); }});
    waitForTask(service.shareScoreCard(1, 0, QStringLiteral("A"), 5));
    waitForTask(service.shareScoreCard(5, 0, QStringLiteral("B"), 5));
    ASSERT_EQ(deletions.size(), 2);
    EXPECT_EQ(deletions[0].first, std::chrono::milliseconds(300000));
    // Both shares write to this one path, so the image read here is the second share's, and the
    // first share's pending deletion points at a file that is no longer its own.
    const QString path = service.filePathFor(QStringLiteral("tamsel_score"));
    const QImage second(path);
    ASSERT_FALSE(second.isNull());

    // The first share's time comes while the second's file is there: it stays.
    deletions[0].second();
    ASSERT_TRUE(QFile::exists(path));
    // Comparing the image as well as the existence shows that the file was left unchanged.
    EXPECT_EQ(QImage(path), second);
    // The second share's own time removes it; a file already gone is fine.
    deletions[1].second();
    EXPECT_FALSE(QFile::exists(path));
    deletions[1].second();
}
