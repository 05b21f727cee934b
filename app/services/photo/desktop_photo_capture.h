#pragma once

#include "services/photo/photo_text_ports.h"
#include "utils/app_error.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppLifecycle;
class ChannelRegistry;

// The selected file could not be removed after reading.
class PhotoCleanupFailed : public AppError {
public:
    PhotoCleanupFailed() : AppError("Temporary photo cleanup failed.") {}
};

// A file the user picked, read once in chunks.
class SelectedPhotoFile {
public:
    virtual ~SelectedPhotoFile() = default;
    // Its length in bytes; -1 when unknown.
    virtual qint64 length() = 0;
    // Up to `max` bytes; 0 at the end, -1 on a failure.
    virtual qint64 read(char *into, qint64 max) = 0;
    // False when the file should have gone and could not.
    virtual bool remove() = 0;
};

// A file chosen in the desktop's dialog: the person's own, so it is never
// removed.
class UserPickedPhotoFile final : public SelectedPhotoFile {
public:
    explicit UserPickedPhotoFile(QString path);
    ~UserPickedPhotoFile() override;
    qint64 length() override;
    qint64 read(char *into, qint64 max) override;
    bool remove() override { return true; }

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
};

// The worker's result, moved out of it: the PNG and its upright size.
// Answers none for a cancelled token or a failing worker; throws
// PhotoInputRefused when the bytes are refused.
QCoro::Task<std::shared_ptr<CapturedTextImage>> prepareNativePhotoText(SecureBytes bytes,
                                                                       TextObservationCancellation cancellation);

// Preparation workers still at work (each stops soon after its token fires).
int livePhotoPreparationWorkers();
// Workers that gave up because they were told to stop, since the start.
int stoppedPhotoPreparationWorkers();

// Reads a selected file under the size bound and prepares it.
class NativePhotoTextCapture {
public:
    using Selection = std::function<QCoro::Task<std::unique_ptr<SelectedPhotoFile>>(TextObservationCancellation)>;

    explicit NativePhotoTextCapture(Selection selection) : m_selection(std::move(selection)) {}

    // The prepared photo or none; throws PhotoInputRefused for a refused file
    // and PhotoCleanupFailed when the file could not be removed.
    QCoro::Task<std::shared_ptr<CapturedTextImage>> capture(TextObservationCancellation cancellation);

private:
    Selection m_selection;
};

// The capture port on the desktop: the person picks a JPEG or PNG file in
// the file dialog; the photo is prepared while the app is in the foreground.
class DesktopSelectedPhotoCapture final : public PhotoTextCapturePort {
public:
    // The chosen file's path, or none.
    using Choose = std::function<QCoro::Task<std::optional<QString>>(TextObservationCancellation)>;
    using ForegroundWait = std::function<QCoro::Task<bool>(TextObservationCancellation)>;

    DesktopSelectedPhotoCapture(Choose choose, ForegroundWait waitForForeground)
        : m_choose(std::move(choose)), m_waitForForeground(std::move(waitForForeground))
    {
    }

    bool isAvailable() const override { return true; }
    // None when no file was chosen, the token fired or the app left the
    // foreground; throws PhotoInputRefused for a file preparation refuses.
    QCoro::Task<std::shared_ptr<CapturedTextImage>> capture(TextObservationCancellation cancellation) override;

private:
    Choose m_choose;
    ForegroundWait m_waitForForeground;
};

// Opens the file dialog of the file-selection channel for one JPEG or PNG
// photo; none when nothing was chosen or the dialog could not open.
QCoro::Task<std::optional<QString>> choosePhotoFile(std::shared_ptr<ChannelRegistry> channels,
                                                    TextObservationCancellation cancellation);

// The desktop capture over the app's channels and lifecycle.
std::shared_ptr<PhotoTextCapturePort> createNativePhotoTextCapture(std::shared_ptr<ChannelRegistry> channels,
                                                                   std::shared_ptr<AppLifecycle> lifecycle);
