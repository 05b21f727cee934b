/*
 * Checks how a chosen photo file becomes a PNG image held in memory, and which events yield no
 * image, a refusal or an error. The fixture answers the file selector channel itself, so a test
 * can set the answer, hold it back or change the app's state while the dialog counts as open.
 * Those tests run the capture through the channel, one calls the preparation step directly to
 * catch its worker in the act, and the last ones replace the selected file with a scripted one.
 * The worker counters are shared by the whole process, so tests expect zero live workers or
 * compare with an earlier reading.
 */
#include "services/photo/desktop_photo_capture.h"

#include "channel_names.h"
#include "message_channel.h"
#include "services/photo/photo_preparation.h"
#include "services/platform/app_lifecycle.h"
#include "support/photo_fixtures.h"
#include "support/task_wait.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>

using namespace photo_fixtures;

namespace {

class DesktopCapture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Stands in for the dialog. Each call is recorded first, then the hook runs, and only then
        // is the answer given, so a hook can change the app's state before the capture sees a
        // result.
        m_channels->setHandler(QString::fromLatin1(Channels::fileSelector),
                               [this](QString method, QVariant arguments) -> QCoro::Task<QVariant> {
                                   m_calls.append({method, arguments.toMap()});
                                   if (m_onDialog)
                                       m_onDialog();
                                   // When held, the reply is whatever value the test later puts
                                   // into the completion, and m_answer is not used by the handler.
                                   if (m_held)
                                       co_return co_await m_held->wait();
                                   co_return m_answer;
                               });
    }

    // The file is closed when the local QFile is destroyed on return, so its bytes are on disk
    // before the capture opens it.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    // The size is read from disk here, so the file must already be written in full when this is
    // called.
    void pick(const QString &path)
    {
        m_answer = QVariantMap{{QStringLiteral("path"), path}, {QStringLiteral("name"), QFileInfo(path).fileName()},
                               {QStringLiteral("size"), QFileInfo(path).size()}};
    }

    std::shared_ptr<PhotoTextCapturePort> capture() { return createNativePhotoTextCapture(m_channels, m_lifecycle); }

    std::shared_ptr<CapturedTextImage> run(TextObservationCancellation cancellation = {})
    {
        return waitForTask(capture()->capture(cancellation));
    }

    QTemporaryDir m_dir;
    std::shared_ptr<ChannelRegistry> m_channels = std::make_shared<ChannelRegistry>();
    std::shared_ptr<AppLifecycle> m_lifecycle = std::make_shared<AppLifecycle>(AppLifecycleState::resumed);
    QList<std::pair<QString, QVariantMap>> m_calls;
    // An invalid variant, which is also the initial value, stands for a dialog closed without a
    // choice.
    QVariant m_answer;
    std::function<void()> m_onDialog;
    // Must be filled before the capture starts, because the handler looks at it just once per
    // call.
    std::optional<Completion<QVariant>> m_held;
};

TEST_F(DesktopCapture, AnOrdinaryPhotoBecomesAnUprightPng)
{
    // EXIF orientation 6 asks for a quarter turn, which swaps width and height. The 16 by 32
    // expected below are the sides after that turn.
    const QByteArray original = withExifOrientation(jpeg(), 6);
    const QString path = write(QStringLiteral("label.jpg"), original);
    pick(path);
    const auto image = run();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->mediaType(), QStringLiteral("image/png"));
    EXPECT_EQ(image->width(), 16);
    EXPECT_EQ(image->height(), 32);
    EXPECT_TRUE(image->bytes().view().startsWith("\x89PNG\r\n\x1a\n"));
    EXPECT_TRUE(image->isWithinSourceLimits());

    ASSERT_EQ(m_calls.size(), 1);
    EXPECT_EQ(m_calls[0].first, QStringLiteral("openFile"));
    EXPECT_EQ(m_calls[0].second.value(QStringLiteral("label")).toString(), QStringLiteral("JPEG or PNG photo"));
    EXPECT_EQ(m_calls[0].second.value(QStringLiteral("extensions")).toStringList(),
              (QStringList{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")}));
    // The person's own file is never removed.
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), original);
}

TEST_F(DesktopCapture, NoFileChosenIsNoneAndNoRefusal)
{
    m_answer = QVariant();
    EXPECT_FALSE(run());
    m_channels->setHandler(QString::fromLatin1(Channels::fileSelector), [](QString, QVariant) -> QCoro::Task<QVariant> {
        // The throw sits in a coroutine, made one by the co_return after it, so the error travels
        // through the task to whoever awaits it. A dialog that fails counts as no choice, not as a
        // refusal of a photo.
        throw ChannelError(QStringLiteral("dialog-busy"), QStringLiteral("busy"));
        co_return QVariant();
    });
    EXPECT_FALSE(run());
}

TEST_F(DesktopCapture, FileSizesAtAndPastTheBound)
{
    const QByteArray small = png(8, 6);
    // A PNG chunk costs 12 bytes besides its data, and so does the empty IEND. Cutting IEND off,
    // adding a text chunk with this many data bytes and putting IEND back gives small.size() + 12
    // + padding, which is exactly the bound.
    const qsizetype padding = kMaxPhotoFileBytes - small.size() - 12;
    // The first two data bytes are the keyword and its null separator, as a text chunk requires;
    // the filler makes up the remaining padding - 2.
    QByteArray exact = small.chopped(12) + chunk("tEXt", QByteArray("k\0", 2) + QByteArray(padding - 2, 'x')) + iend();
    ASSERT_EQ(exact.size(), kMaxPhotoFileBytes);

    pick(write(QStringLiteral("exact.png"), exact));
    const auto image = run();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 8);

    for (const qsizetype size : {qsizetype(0), kMaxPhotoFileBytes + 1}) {
        // With truncation on, size 0 yields an empty file, and one past the bound yields the valid
        // picture plus a single extra byte.
        pick(write(QStringLiteral("size%1.png").arg(size), exact.leftJustified(size, 'x', true)));
        try {
            run();
            ADD_FAILURE() << "no refusal for " << size;
        } catch (const PhotoInputRefused &refused) {
            EXPECT_EQ(refused.userMessage(), QStringLiteral("That photo couldn't be used. Try a brighter one."));
        }
        EXPECT_EQ(livePhotoPreparationWorkers(), 0);
    }
}

TEST_F(DesktopCapture, AHostileFileIsRefusedWithItsReason)
{
    // A complete JPEG followed by four stray bytes: the picture alone would be accepted, so the
    // refusal is due to what comes after it.
    pick(write(QStringLiteral("trailing.jpg"), jpeg() + "more"));
    try {
        run();
        ADD_FAILURE() << "no refusal";
    } catch (const PhotoInputRefused &refused) {
        EXPECT_EQ(refused.reason(), QStringLiteral("Photo JPEG trailing frame."));
    }
}

TEST_F(DesktopCapture, CancellingWhileTheDialogIsOpenYieldsNoneEvenWhenAFileIsPicked)
{
    pick(write(QStringLiteral("label.jpg"), jpeg()));
    m_held.emplace();
    TextObservationCancellation cancellation;
    Completion<std::shared_ptr<CapturedTextImage>> done;
    completeFrom<std::shared_ptr<CapturedTextImage>>(capture()->capture(cancellation), done);
    // Lets the capture reach the held dialog, so that the cancel below falls while the answer is
    // still pending.
    QCoreApplication::processEvents();
    ASSERT_FALSE(done.isDone());
    cancellation.cancel();
    // The file is delivered after the cancel, and this order is the point: a late answer must not
    // revive the capture.
    m_held->setValue(m_answer);
    ASSERT_TRUE(spinUntil([&] { return done.isDone(); }));
    EXPECT_FALSE(done.get());
    EXPECT_EQ(livePhotoPreparationWorkers(), 0);
}

TEST_F(DesktopCapture, LeavingTheAppAfterTheDialogYieldsNone)
{
    pick(write(QStringLiteral("label.jpg"), jpeg()));
    m_onDialog = [this] { m_lifecycle->setState(AppLifecycleState::hidden); };
    TextObservationCancellation cancellation;
    EXPECT_FALSE(run(cancellation));
    // The test never cancels anything itself. The capture did so on leaving the app, and this
    // object shows it although it was passed by value, so copies share one state.
    EXPECT_TRUE(cancellation.isCancelled());
}

TEST_F(DesktopCapture, WaitsForTheForegroundAfterTheDialog)
{
    pick(write(QStringLiteral("label.jpg"), jpeg()));
    // Unlike hidden, inactive only puts the capture off: it stays pending until the app is resumed
    // and then still delivers the image.
    m_onDialog = [this] { m_lifecycle->setState(AppLifecycleState::inactive); };
    Completion<std::shared_ptr<CapturedTextImage>> done;
    completeFrom<std::shared_ptr<CapturedTextImage>>(capture()->capture({}), done);
    QCoreApplication::processEvents();
    EXPECT_FALSE(done.isDone());
    m_lifecycle->setState(AppLifecycleState::resumed);
    ASSERT_TRUE(spinUntil([&] { return done.isDone(); }, 10000));
    EXPECT_TRUE(done.get());
}

TEST_F(DesktopCapture, CancellingWhileTheWorkerDecodesStopsIt)
{
    const QByteArray big = encode(photographic(), "jpeg", 80);
    ASSERT_LE(big.size(), kMaxPhotoFileBytes);
    // The count of stopped workers only makes sense as a difference, since earlier tests in the
    // same process may have raised it.
    const int stoppedBefore = stoppedPhotoPreparationWorkers();
    TextObservationCancellation cancellation;
    Completion<std::shared_ptr<CapturedTextImage>> done;
    completeFrom<std::shared_ptr<CapturedTextImage>>(prepareNativePhotoText(SecureBytes::copyOf(big), cancellation),
                                                     done);
    // Read before any event loop turn, so the worker must already be counted when the call
    // returns.
    EXPECT_EQ(livePhotoPreparationWorkers(), 1);
    cancellation.cancel();
    // The capture answers none; the worker is left to notice.
    ASSERT_TRUE(spinUntil([&] { return done.isDone(); }));
    EXPECT_FALSE(done.get());
    // The worker notices at its next check and goes.
    EXPECT_TRUE(spinUntil([] { return livePhotoPreparationWorkers() == 0; }, 20000));
    // It gave up part way rather than finishing the photo.
    EXPECT_EQ(stoppedPhotoPreparationWorkers(), stoppedBefore + 1);
}

// A selected file of our own making, for the reading rules.
class ScriptedFile final : public SelectedPhotoFile {
public:
    // The stated length is independent of the real bytes, which lets a test imitate a file that
    // grew or shrank after it was selected.
    ScriptedFile(QByteArray bytes, qint64 statedLength, bool removable = true)
        : m_bytes(std::move(bytes)), m_length(statedLength), m_removable(removable)
    {
    }
    qint64 length() override { return m_length; }
    qint64 read(char *into, qint64 max) override
    {
        if (failRead)
            return -1;
        // Hands out what is left up to max, and 0 once everything has been read, which marks the
        // end of the file.
        const qint64 count = qMin(max, m_bytes.size() - m_at);
        std::memcpy(into, m_bytes.constData() + m_at, std::size_t(count));
        m_at += count;
        return count;
    }
    bool remove() override
    {
        // Counts attempts, including those that report failure. The counter is shared because the
        // capture owns the file and destroys it before the test looks.
        ++*removals;
        return m_removable;
    }
    bool failRead = false;
    std::shared_ptr<int> removals = std::make_shared<int>(0);

private:
    QByteArray m_bytes;
    qint64 m_length;
    qint64 m_at = 0;
    bool m_removable;
};

QCoro::Task<std::shared_ptr<CapturedTextImage>> captureFrom(std::function<std::unique_ptr<ScriptedFile>()> make,
                                                            TextObservationCancellation cancellation = {})
{
    // The capture object lives in this coroutine's frame, so it stays in place until the awaited
    // result is there. The lambda takes the place of the file dialog.
    NativePhotoTextCapture capture([make](TextObservationCancellation) -> QCoro::Task<std::unique_ptr<SelectedPhotoFile>> {
        co_return make();
    });
    co_return co_await capture.capture(cancellation);
}

TEST(NativePhotoTextCapture, AFileThatChangesLengthOrFailsIsNoneAndRemoved)
{
    const QByteArray photo = jpeg();
    auto removals = std::make_shared<int>(0);
    auto scripted = [&](qint64 stated, bool fail) {
        // The inner lambda copies its values, since the length and the flag are parameters that
        // are gone once the outer call has returned.
        return [=]() {
            auto file = std::make_unique<ScriptedFile>(photo, stated);
            file->failRead = fail;
            file->removals = removals;
            return file;
        };
    };
    EXPECT_FALSE(waitForTask(captureFrom(scripted(photo.size() - 1, false)))); // grew while read
    EXPECT_FALSE(waitForTask(captureFrom(scripted(photo.size() + 1, false)))); // shorter than stated
    EXPECT_FALSE(waitForTask(captureFrom(scripted(photo.size(), true))));      // read failure
    // One removal for each failed capture: the file is cleaned up even when its content is given
    // up.
    EXPECT_EQ(*removals, 3);
    EXPECT_TRUE(waitForTask(captureFrom(scripted(photo.size(), false))));
    EXPECT_EQ(*removals, 4);
}

TEST(NativePhotoTextCapture, AFileThatCannotBeRemovedFailsTheCapture)
{
    const QByteArray photo = jpeg();
    // The photo itself is readable and valid, so the exception comes solely from the removal, and
    // it takes precedence over the finished image.
    EXPECT_THROW(waitForTask(captureFrom([&] { return std::make_unique<ScriptedFile>(photo, photo.size(), false); })),
                 PhotoCleanupFailed);
    TextObservationCancellation cancelled;
    cancelled.cancel();
    // Cancelled before it starts, with a file that can be removed: the result is none and nothing
    // is thrown.
    EXPECT_FALSE(waitForTask(captureFrom([&] { return std::make_unique<ScriptedFile>(photo, photo.size()); }, cancelled)));
}

} // namespace
