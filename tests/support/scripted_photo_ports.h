/*
 * Lets a test drive photo capture and observation by hand. Each call is recorded with its
 * arguments and an open Completion, then suspends; the test finds the record in `calls` and
 * completes its `answer` to let the caller go on. image() builds a picture to answer with.
 */
#pragma once

// Photo ports whose every call waits until the test completes it.

#include "services/photo/photo_text_ports.h"
#include "utils/completion.h"

#include <QByteArray>
#include <QList>

#include <memory>
#include <optional>

namespace scripted_photo {

// The default bytes are 64 letters p, not an encoded PNG, and the size is not checked against
// them.
inline std::shared_ptr<CapturedTextImage> image(qint64 width = 640, qint64 height = 480,
                                                QByteArray bytes = QByteArray(64, 'p'))
{
    return std::make_shared<CapturedTextImage>(SecureBytes::copyOf(bytes), QStringLiteral("image/png"), width,
                                               height);
}

class Capture final : public PhotoTextCapturePort {
public:
    struct Call {
        TextObservationCancellation cancellation;
        Completion<std::shared_ptr<CapturedTextImage>> answer;
    };

    // Only reported through isAvailable(); capture() records and waits even when this is false.
    bool available = true;
    QList<Call> calls;

    bool isAvailable() const override { return available; }
    QCoro::Task<std::shared_ptr<CapturedTextImage>> capture(TextObservationCancellation cancellation) override
    {
        Completion<std::shared_ptr<CapturedTextImage>> answer;
        // Recorded before the wait, so the test can reach the answer while the caller is
        // suspended.
        calls.append(Call{ cancellation, answer });
        co_return co_await answer.wait();
    }
};

// An answer of none is a null optional; bytes are copied into a secure buffer.
class Observation final : public TextObservationPort, public IngredientObservationPort {
public:
    struct Call {
        TextObservationRequest request;
        TextObservationCancellation cancellation;
        Completion<std::optional<QByteArray>> answer;
    };

    bool available = true;
    QList<Call> calls;

    bool isAvailable() const override { return available; }
    QCoro::Task<std::optional<SecureBytes>> observe(TextObservationRequest request,
                                                    TextObservationCancellation cancellation) override
    {
        Completion<std::optional<QByteArray>> answer;
        calls.append(Call{ request, cancellation, answer });
        const std::optional<QByteArray> bytes = co_await answer.wait();
        // An empty byte array is still an answer and yields an empty buffer.
        if (!bytes)
            co_return std::nullopt;
        co_return SecureBytes::copyOf(*bytes);
    }
};

} // namespace scripted_photo
