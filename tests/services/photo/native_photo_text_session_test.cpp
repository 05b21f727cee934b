#include "services/photo/native_photo_text_session.h"

#include "services/photo/photo_assistance_refusal.h"
#include "support/scripted_photo_ports.h"
#include "support/task_wait.h"
#include "utils/json_util.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace std::chrono_literals;

const QString kPolicy = QStringLiteral("food-assistance-v1:") + QString(64, QLatin1Char('a'));
const QString kRequestId = QStringLiteral("3f2c1b0a-9d8e-4c7b-a6f5-e4d3c2b1a098");
const std::string kTicket = "tkt_0123456789abcdefghijklmnopqrstuvwxyzABC";

OrderedJson document()
{
    return { { "contract_version", 1 },          { "app_id", "tamsel" },
             { "feature", "label_text_read" },   { "ticket", kTicket },
             { "expires_at", "2026-01-15T12:05:00Z" }, { "policy_revision", kPolicy.toStdString() } };
}

// The reading's bytes as plain bytes (secure buffers do not copy).
std::optional<QByteArray> readingOf(QCoro::Task<std::optional<SecureBytes>> task)
{
    auto plain = [](QCoro::Task<std::optional<SecureBytes>> reading) -> QCoro::Task<std::optional<QByteArray>> {
        std::optional<SecureBytes> bytes = co_await std::move(reading);
        if (!bytes)
            co_return std::nullopt;
        co_return QByteArray(bytes->data(), bytes->size());
    };
    return waitForTask(plain(std::move(task)));
}

class Reserve final : public NativePhotoTextReservePort {
public:
    struct Call {
        QString requestId;
        std::chrono::milliseconds remaining;
        Completion<std::optional<QByteArray>> answer;
    };
    QList<Call> calls;
    QCoro::Task<std::optional<SecureBytes>> reserve(QString requestId, std::chrono::milliseconds remaining,
                                                    TextObservationCancellation) override
    {
        Completion<std::optional<QByteArray>> answer;
        calls.append(Call{ requestId, remaining, answer });
        const std::optional<QByteArray> bytes = co_await answer.wait();
        if (!bytes)
            co_return std::nullopt;
        co_return SecureBytes::copyOf(*bytes);
    }
};

class Upload final : public NativePhotoTextUploadPort {
public:
    struct Call {
        TextObservationRequest request;
        QString ticket;
        Completion<std::optional<QByteArray>> answer;
    };
    QList<Call> calls;
    QCoro::Task<std::optional<SecureBytes>> upload(TextObservationRequest request, QString ticket,
                                                   TextObservationCancellation) override
    {
        Completion<std::optional<QByteArray>> answer;
        calls.append(Call{ request, ticket, answer });
        const std::optional<QByteArray> bytes = co_await answer.wait();
        if (!bytes)
            co_return std::nullopt;
        co_return SecureBytes::copyOf(*bytes);
    }
};

class NativePhotoTextSessionTest : public testing::Test {
public:
    NativePhotoTextSessionTest()
    {
        binding.account = &account;
        binding.backendSession = QByteArrayLiteral("session-1");
        binding.draftOwner = std::make_shared<FoodInputOwnerToken>();
        binding.policyRevision = kPolicy;
        binding.activeScan = true;
    }

    // Captures a photo for `token`.
    std::shared_ptr<CapturedTextImage> captured(const TextObservationCancellation &token)
    {
        QCoro::Task<std::shared_ptr<CapturedTextImage>> task = session->capture(token);
        auto photo = scripted_photo::image();
        capture->calls.last().answer.setValue(photo);
        EXPECT_EQ(waitForTask(std::move(task)), photo);
        return photo;
    }

    int account = 0;
    NativePhotoTextBinding binding;
    bool signedIn = true;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<scripted_photo::Capture> capture = std::make_shared<scripted_photo::Capture>();
    std::shared_ptr<Reserve> reserve = std::make_shared<Reserve>();
    std::shared_ptr<Upload> upload = std::make_shared<Upload>();
    std::shared_ptr<NativePhotoTextSession> session = NativePhotoTextSession::reviewedLabel(
        capture,
        [this]() -> std::optional<NativePhotoTextBinding> {
            if (!signedIn)
                return std::nullopt;
            return binding;
        },
        reserve, upload, clock);
};

TEST_F(NativePhotoTextSessionTest, ReservesUploadsAndReleasesThePhoto)
{
    TextObservationCancellation token;
    const auto photo = captured(token);
    auto task = session->observe({ kRequestId, photo, 20s }, token);
    ASSERT_EQ(reserve->calls.size(), 1);
    EXPECT_EQ(reserve->calls[0].requestId, kRequestId);
    EXPECT_EQ(reserve->calls[0].remaining, 20s);
    clock->advance(2s);
    reserve->calls[0].answer.setValue(QByteArray::fromStdString(document().dump()));
    ASSERT_TRUE(spinUntil([&] { return !upload->calls.isEmpty(); }));
    EXPECT_EQ(upload->calls[0].ticket, QString::fromStdString(kTicket));
    EXPECT_EQ(upload->calls[0].request.image, photo);
    EXPECT_EQ(upload->calls[0].request.remaining, 18s);
    upload->calls[0].answer.setValue(QByteArray("result"));
    const std::optional<QByteArray> answer = readingOf(std::move(task));
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, QByteArray("result"));
    EXPECT_TRUE(photo->bytes().isWiped());

    // One reading per token.
    EXPECT_FALSE(readingOf(session->observe({ kRequestId, photo, 20s }, token)));
    EXPECT_EQ(reserve->calls.size(), 1);
}

TEST_F(NativePhotoTextSessionTest, RefusesRequestsItDidNotCapture)
{
    TextObservationCancellation token;
    EXPECT_FALSE(readingOf(session->observe({ kRequestId, scripted_photo::image(), 20s }, token)));
    const auto photo = captured(token);
    EXPECT_FALSE(readingOf(session->observe({ kRequestId, scripted_photo::image(), 20s }, token)))
        << "same bytes, another object";
    EXPECT_FALSE(readingOf(session->observe({ kRequestId, photo, 0ms }, token)));
    EXPECT_FALSE(readingOf(session->observe({ kRequestId, photo, 30001ms }, token)));
    EXPECT_TRUE(reserve->calls.isEmpty());
    EXPECT_FALSE(photo->bytes().isWiped());

    token.cancel();
    EXPECT_TRUE(photo->bytes().isWiped());
}

TEST_F(NativePhotoTextSessionTest, ChangesBetweenReservationAndUploadDropTheReading)
{
    const QList<std::pair<const char *, std::function<void(NativePhotoTextSessionTest &)>>> cases = {
        { "signed out", [](auto &t) { t.signedIn = false; } },
        { "new backend session", [](auto &t) { t.binding.backendSession = QByteArrayLiteral("session-2"); } },
        { "new draft revision", [](auto &t) { ++t.binding.draftRevision; } },
        { "gameplay erased", [](auto &t) { ++t.binding.erasureGeneration; } },
        { "account generation", [](auto &t) { ++t.binding.accountGeneration; } },
        { "scan ended", [](auto &t) { t.binding.activeScan = false; } },
        { "reservation expired", [](auto &t) { t.clock->advance(5min); } },
    };
    for (const auto &[name, change] : cases) {
        SCOPED_TRACE(name);
        const NativePhotoTextBinding before = binding;
        TextObservationCancellation token;
        const auto photo = captured(token);
        auto task = session->observe({ kRequestId, photo, 20s }, token);
        change(*this);
        reserve->calls.last().answer.setValue(QByteArray::fromStdString(document().dump()));
        EXPECT_FALSE(readingOf(std::move(task)));
        EXPECT_TRUE(upload->calls.isEmpty());
        EXPECT_TRUE(photo->bytes().isWiped());
        binding = before;
        signedIn = true;
        clock = std::make_shared<FakeClock>();
        session = NativePhotoTextSession::reviewedLabel(capture, [this] { return std::optional(binding); }, reserve,
                                                        upload, clock);
    }
}

TEST_F(NativePhotoTextSessionTest, RefusalsPassThroughAfterCleaningUp)
{
    TextObservationCancellation token;
    const auto photo = captured(token);
    auto task = session->observe({ kRequestId, photo, 20s }, token);
    reserve->calls.last().answer.setError(
        std::make_exception_ptr(PhotoAssistanceRefused(PhotoAssistanceRefusal::allowanceExhausted)));
    EXPECT_THROW(readingOf(std::move(task)), PhotoAssistanceRefused);
    EXPECT_TRUE(photo->bytes().isWiped());

    TextObservationCancellation other;
    auto refused = session->capture(other);
    capture->calls.last().answer.setError(std::make_exception_ptr(PhotoInputRefused(QStringLiteral("too large"))));
    EXPECT_THROW(waitForTask(std::move(refused)), PhotoInputRefused);
}

TEST_F(NativePhotoTextSessionTest, CaptureAnswersNoneWhenNotWanted)
{
    binding.activeScan = false;
    EXPECT_FALSE(waitForTask(session->capture(TextObservationCancellation())));
    binding.activeScan = true;
    TextObservationCancellation token;
    auto task = session->capture(token);
    ++binding.draftRevision; // the draft changed while the dialog was open
    const auto photo = scripted_photo::image();
    capture->calls.last().answer.setValue(photo);
    EXPECT_FALSE(waitForTask(std::move(task)));
    EXPECT_TRUE(photo->bytes().isWiped());
}

TEST(PhotoTextReservation, ReadsOnlyTheExactDocument)
{
    const QList<std::pair<const char *, std::function<void(OrderedJson &)>>> refused = {
        { "seventh key", [](OrderedJson &d) { d["extra"] = 1; } },
        { "version 1.0", [](OrderedJson &d) { d["contract_version"] = 1.0; } },
        { "version 2", [](OrderedJson &d) { d["contract_version"] = 2; } },
        { "other app", [](OrderedJson &d) { d["app_id"] = "other"; } },
        { "other feature", [](OrderedJson &d) { d["feature"] = "fridge_ingredient_read"; } },
        { "42-character ticket", [](OrderedJson &d) { d["ticket"] = kTicket.substr(1); } },
        { "ticket with a dot", [](OrderedJson &d) { d["ticket"] = "." + kTicket.substr(1); } },
        { "no Z", [](OrderedJson &d) { d["expires_at"] = "2026-01-15T12:05:00"; } },
        { "seven fraction digits", [](OrderedJson &d) { d["expires_at"] = "2026-01-15T12:05:00.1234567Z"; } },
        { "30 February", [](OrderedJson &d) { d["expires_at"] = "2026-02-30T12:05:00Z"; } },
        { "hour 24", [](OrderedJson &d) { d["expires_at"] = "2026-01-15T24:00:00Z"; } },
        { "other policy", [](OrderedJson &d) { d["policy_revision"] = "food-assistance-v1:b"; } },
        { "missing ticket", [](OrderedJson &d) { d.erase("ticket"); } },
    };
    for (const auto &[name, mutate] : refused) {
        OrderedJson d = document();
        mutate(d);
        const std::string text = d.dump();
        EXPECT_FALSE(readPhotoTextReservation(QByteArrayView(text.data(), qsizetype(text.size())),
                                              QStringLiteral("label_text_read"), kPolicy))
            << name;
    }
    OrderedJson d = document();
    d["expires_at"] = "2026-01-15T12:05:00.123456Z";
    const std::string text = d.dump();
    const auto read = readPhotoTextReservation(QByteArrayView(text.data(), qsizetype(text.size())),
                                               QStringLiteral("label_text_read"), kPolicy);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ticket, QString::fromStdString(kTicket));
    EXPECT_EQ(read->expiresAt, QDateTime(QDate(2026, 1, 15), QTime(12, 5, 0, 123), Qt::UTC));
}

} // namespace
