/*
 * Turns a photo file picked in the desktop dialog into a prepared PNG in memory.
 * DesktopSelectedPhotoCapture gets a path, waits for the foreground and hands the file to
 * NativePhotoTextCapture, which measures it, reads it in chunks and passes the bytes to
 * prepareNativePhotoText. That function runs a one-shot worker thread and resumes when the worker
 * ends or the token fires. The token is checked again after the awaits, because it can fire while
 * a step is suspended. Cancellation and most failures come back as a null image, while a refused
 * photo and a failed file removal are thrown.
 */
#include "services/photo/desktop_photo_capture.h"

#include "channel_names.h"
#include "message_channel.h"
#include "services/photo/photo_preparation.h"
#include "services/photo/photo_selection_lifecycle.h"
#include "utils/completion.h"
#include "utils/log.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QThread>
#include <QVariantMap>

#include <atomic>

namespace {

// The token is looked at between chunks, so this bounds how much is read after a cancel. A file of
// 150000 bytes arrives as at most 65536, 65536 and 18928 bytes.
constexpr qint64 kReadChunk = 64 * 1024;
std::atomic<int> g_liveWorkers{0};
std::atomic<int> g_stoppedWorkers{0};

// The one thread a photo is prepared on. The bytes move in; the PNG moves
// out once it has finished. Told to stop, it gives up at its next check.
class PhotoPreparationWorker final : public QThread {
public:
    // Counted from construction, not from start(), and counted down at the end of run(). A worker
    // that is built must therefore also be started, or the live count stays too high.
    explicit PhotoPreparationWorker(SecureBytes input) : m_input(std::move(input)) { ++g_liveWorkers; }

    void stop() { m_stop.store(true, std::memory_order_relaxed); }

    // Only after `finished`.
    std::optional<PreparedPhoto> takeResult() { return std::move(m_result); }
    std::optional<QString> refusal() const { return m_refusal; }

protected:
    // Runs on the new thread, where an escaping exception would end the process, so everything is
    // caught here. At most one of m_result and m_refusal is set; neither is set after a stop or an
    // unexpected failure.
    void run() override
    {
        try {
            m_result = preparePhoto(m_input, m_stop);
        } catch (const PhotoFormatError &error) {
            m_refusal = QString::fromUtf8(error.what());
        } catch (const OperationCancelled &) {
            ++g_stoppedWorkers;
        } catch (...) {
            // Cancelled or failed: no answer.
        }
        // Reached on every path, since all exceptions end above. The source bytes are wiped before
        // the live count drops, so a count of zero also means that no worker still holds its
        // input.
        m_input.wipe();
        --g_liveWorkers;
    }

private:
    SecureBytes m_input;
    std::atomic<bool> m_stop{false};
    std::optional<PreparedPhoto> m_result;
    std::optional<QString> m_refusal;
};

struct WorkerOutcome {
    std::optional<PreparedPhoto> prepared;
    std::optional<QString> refusal;
};

} // namespace

// Keeps QFile out of the header; the destructor is defined below, where this type is complete, as
// unique_ptr requires.
struct UserPickedPhotoFile::Handle {
    QFile file;
};

UserPickedPhotoFile::UserPickedPhotoFile(QString path) : m_handle(std::make_unique<Handle>())
{
    m_handle->file.setFileName(path);
}

UserPickedPhotoFile::~UserPickedPhotoFile() = default;

// Opens the file on first use, and read() does the same, so either may be called first. Unbuffered
// keeps QFile from holding its own copy of the photo bytes.
qint64 UserPickedPhotoFile::length()
{
    if (!m_handle->file.isOpen() && !m_handle->file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return -1;
    return m_handle->file.size();
}

qint64 UserPickedPhotoFile::read(char *into, qint64 max)
{
    if (!m_handle->file.isOpen() && !m_handle->file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return -1;
    return m_handle->file.read(into, max);
}

int livePhotoPreparationWorkers()
{
    return g_liveWorkers.load();
}

int stoppedPhotoPreparationWorkers()
{
    return g_stoppedWorkers.load();
}

// Takes ownership of the bytes: they are wiped here when turned away at once, otherwise by the
// worker at the end of its run.
QCoro::Task<std::shared_ptr<CapturedTextImage>> prepareNativePhotoText(SecureBytes bytes,
                                                                       TextObservationCancellation cancellation)
{
    if (bytes.size() < 1 || bytes.size() > kMaxPhotoFileBytes || cancellation.isCancelled()) {
        bytes.wipe();
        co_return std::shared_ptr<CapturedTextImage>();
    }
    // A QPointer, because the worker deletes itself through deleteLater and may be gone by the
    // time a handler or the code after the await looks at it.
    QPointer<PhotoPreparationWorker> worker = new PhotoPreparationWorker(std::move(bytes));
    auto outcome = std::make_shared<WorkerOutcome>();
    Completion<void> ended;
    // Receiver of the handlers below. It lives in this coroutine's frame, so they are disconnected
    // when the coroutine ends, and the finished handler runs on this thread instead of the
    // worker's.
    QObject context;
    // In this order: the outcome is taken out while the worker still exists,
    // then the worker goes.
    QObject::connect(worker.data(), &QThread::finished, &context, [worker, outcome, ended]() mutable {
        if (worker) {
            outcome->prepared = worker->takeResult();
            outcome->refusal = worker->refusal();
        }
        ended.setValue();
    });
    QObject::connect(worker.data(), &QThread::finished, worker.data(), &QObject::deleteLater);
    // A quitting app waits for the worker rather than leave it running.
    if (auto *app = QCoreApplication::instance()) {
        // The worker is the receiver of this connection, so the raw pointer cannot outlive it.
        // stop() comes before wait() to shorten the wait to the worker's next check.
        PhotoPreparationWorker *raw = worker.data();
        QObject::connect(app, &QCoreApplication::aboutToQuit, raw, [raw] {
            raw->stop();
            raw->wait();
        });
    }
    // A cancel resumes the caller without waiting for the thread. The worker runs on to its next
    // check and is then deleted by the finished connection, so it can still count as live after
    // this function has returned.
    cancellation.whenCancelled(&context, [worker, ended]() mutable {
        if (worker)
            worker->stop();
        ended.setValue();
    });
    // Started after all the connections are made; a worker that finished earlier would leave the
    // await below without its signal.
    worker->start();
    co_await ended.wait();

    if (cancellation.isCancelled() || !outcome->prepared) {
        if (worker)
            worker->stop();
        // Zero-filled when the outcome goes.
        if (outcome->refusal && !cancellation.isCancelled())
            throw PhotoInputRefused(*outcome->refusal);
        co_return std::shared_ptr<CapturedTextImage>();
    }
    // Moving out leaves the optional engaged, so the reset drops the emptied value now; the
    // finished handler shares this outcome.
    PreparedPhoto prepared = std::move(*outcome->prepared);
    outcome->prepared.reset();
    co_return std::make_shared<CapturedTextImage>(std::move(prepared.png), QStringLiteral("image/png"),
                                                  prepared.width, prepared.height);
}

// Every return after the selection goes through removeFile first, whatever became of the photo.
QCoro::Task<std::shared_ptr<CapturedTextImage>> NativePhotoTextCapture::capture(TextObservationCancellation cancellation)
{
    if (cancellation.isCancelled())
        co_return std::shared_ptr<CapturedTextImage>();
    // A copy in the coroutine frame, so this object may go during the await. It also keeps a
    // lambda coroutine's captures alive, since these are read from the closure and not from the
    // coroutine's own frame.
    const Selection selection = m_selection;
    std::unique_ptr<SelectedPhotoFile> file = co_await selection(cancellation);
    // Throws when removal fails, and that error then takes the place of the refusal or exception
    // the caller was about to raise.
    auto removeFile = [&file] {
        if (file && !file->remove())
            throw PhotoCleanupFailed();
    };
    if (!file || cancellation.isCancelled()) {
        removeFile();
        co_return std::shared_ptr<CapturedTextImage>();
    }
    const qint64 length = file->length();
    // An unknown length (-1) gives no photo, whereas a known length of zero or above the bound is
    // refused with an exception below.
    if (cancellation.isCancelled() || length < 0) {
        removeFile();
        co_return std::shared_ptr<CapturedTextImage>();
    }
    if (length < 1 || length > kMaxPhotoFileBytes) {
        removeFile();
        throw PhotoInputRefused(QStringLiteral("Photo file size."));
    }

    SecureBytes bytes(length);
    qint64 total = 0;
    bool whole = false;
    while (!cancellation.isCancelled()) {
        const qint64 got = file->read(bytes.data() + total, qMin(kReadChunk, length - total));
        if (got <= 0) {
            if (got == 0 && total == length) {
                whole = true;
            }
            break;
        }
        total += got;
        if (total == length) {
            // A file that grew while read is not the file that was measured.
            char probe = 0;
            // Only 0, the end of the file, confirms the measured length. A 1 means the file grew
            // and -1 that the read failed; a file that shrank leaves the loop earlier, with
            // `whole` still false.
            whole = file->read(&probe, 1) == 0;
            break;
        }
    }
    if (!whole || cancellation.isCancelled()) {
        bytes.wipe();
        removeFile();
        co_return std::shared_ptr<CapturedTextImage>();
    }

    std::shared_ptr<CapturedTextImage> image;
    try {
        image = co_await prepareNativePhotoText(std::move(bytes), cancellation);
    } catch (...) {
        removeFile();
        throw;
    }
    // The prepared image is released before the removal error leaves, because the caller will
    // never receive it.
    try {
        removeFile();
    } catch (...) {
        if (image)
            image->release();
        throw;
    }
    co_return image;
}

// Waits for the foreground twice: before the file is read, and again after preparation, since the
// app may have left it meanwhile. A photo that fails the second wait is released, not returned.
QCoro::Task<std::shared_ptr<CapturedTextImage>> DesktopSelectedPhotoCapture::capture(
    TextObservationCancellation cancellation)
{
    if (cancellation.isCancelled())
        co_return std::shared_ptr<CapturedTextImage>();
    // Copies: the capture may go while the dialog is open.
    const Choose choose = m_choose;
    const ForegroundWait waitForForeground = m_waitForForeground;
    const std::optional<QString> path = co_await choose(cancellation);
    if (!path || cancellation.isCancelled())
        co_return std::shared_ptr<CapturedTextImage>();
    if (!co_await waitForForeground(cancellation))
        co_return std::shared_ptr<CapturedTextImage>();
    // The path is already known, so the selection ignores its token; capture() checks the token
    // itself around the selection.
    NativePhotoTextCapture reading([path = *path](TextObservationCancellation) -> QCoro::Task<std::unique_ptr<SelectedPhotoFile>> {
        co_return std::make_unique<UserPickedPhotoFile>(path);
    });
    std::shared_ptr<CapturedTextImage> image = co_await reading.capture(cancellation);
    if (image && !co_await waitForForeground(cancellation)) {
        image->release();
        co_return std::shared_ptr<CapturedTextImage>();
    }
    co_return image;
}

// The token is looked at before the dialog opens; the calling capture looks at it again once the
// path is back.
QCoro::Task<std::optional<QString>> choosePhotoFile(std::shared_ptr<ChannelRegistry> channels,
                                                    TextObservationCancellation cancellation)
{
    if (!channels || cancellation.isCancelled())
        co_return std::nullopt;
    const QVariantMap arguments{
        {QStringLiteral("label"), QStringLiteral("JPEG or PNG photo")},
        {QStringLiteral("extensions"), QStringList{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")}},
    };
    QVariant answer;
    try {
        answer = co_await channels->invoke(QString::fromLatin1(Channels::fileSelector), QStringLiteral("openFile"),
                                           arguments);
    } catch (const ChannelError &error) {
        qCDebug(lcPhoto) << "photo file dialog failed:" << error.code();
        co_return std::nullopt;
    }
    // An answer that is not a map, or has no path, becomes an empty string here and counts as
    // nothing chosen.
    const QString path = answer.toMap().value(QStringLiteral("path")).toString();
    if (path.isEmpty())
        co_return std::nullopt;
    co_return path;
}

std::shared_ptr<PhotoTextCapturePort> createNativePhotoTextCapture(std::shared_ptr<ChannelRegistry> channels,
                                                                   std::shared_ptr<AppLifecycle> lifecycle)
{
    // The lambdas share ownership of the channels and the lifecycle, so the capture can outlive
    // the caller's own pointers.
    return std::make_shared<DesktopSelectedPhotoCapture>(
        [channels](TextObservationCancellation cancellation) { return choosePhotoFile(channels, cancellation); },
        [lifecycle](TextObservationCancellation cancellation) {
            return waitForPhotoSelectionForeground(lifecycle, cancellation);
        });
}
