/*
 * Exercises the pieces a photo reading is built from: the image that owns its bytes, the shared
 * cancellation token, the ports that offer nothing and the wipe for used buffers. Each test stands
 * alone and reads its results from the objects it made. `waitForTask` runs a coroutine to its end,
 * so the expectations after it see finished work.
 */
#include "services/photo/photo_text_ports.h"

#include "support/task_wait.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The default fill is non-zero, so that a later `isWiped` proves a wipe. Size 0 skips the memset,
// since an empty buffer need not point at storage.
SecureBytes filled(qsizetype size, char value = 'x')
{
    SecureBytes bytes(size);
    if (size > 0)
        std::memset(bytes.data(), value, std::size_t(size));
    return bytes;
}

TEST(CapturedTextImage, SourceLimits)
{
    struct Case {
        qsizetype bytes;
        qint64 width;
        qint64 height;
        bool within;
    };
    // The limits are inclusive: 8192 x 2048 and 4096 x 4096 both give 16,777,216 pixels and pass,
    // while 8192 x 2049 keeps both sides in range and fails on pixels alone. 2,097,152 bytes still
    // pass, one more does not.
    const Case cases[] = {
        { 100, 8192, 2048, true },      { 100, 8193, 2048, false },   { 100, 2048, 8193, false },
        { 100, 8192, 2049, false },     { 100, 4096, 4096, true },    { 100, 0, 10, false },
        { 100, 10, 0, false },          { 0, 10, 10, false },         { 2'097'152, 10, 10, true },
        { 2'097'153, 10, 10, false },   { 1, 1, 1, true },
    };
    for (const Case &c : cases) {
        const CapturedTextImage image(filled(c.bytes), QStringLiteral("image/png"), c.width, c.height);
        EXPECT_EQ(image.isWithinSourceLimits(), c.within) << c.bytes << " " << c.width << "x" << c.height;
    }
}

TEST(CapturedTextImage, ReleaseZeroFillsAndMayRepeat)
{
    CapturedTextImage image(filled(64, '\x7f'), QStringLiteral("image/png"), 8, 8);
    EXPECT_FALSE(image.bytes().isWiped());
    image.release();
    image.release();
    // The size stays 64 because a release overwrites the bytes in place instead of dropping them.
    EXPECT_EQ(image.bytes().size(), 64);
    EXPECT_TRUE(image.bytes().isWiped());
    EXPECT_EQ(image.mediaType(), QStringLiteral("image/png"));
}

TEST(CapturedTextImage, MovingLeavesNoBytesBehind)
{
    CapturedTextImage first(filled(16), QStringLiteral("image/png"), 4, 4);
    const char *storage = first.bytes().data();
    CapturedTextImage second(std::move(first));
    EXPECT_EQ(second.bytes().data(), storage); // the same buffer, not a copy
    EXPECT_EQ(first.bytes().size(), 0); // NOLINT(bugprone-use-after-move)
}

TEST(TextObservationCancellation, CompletesOnceAndWakesEveryHolder)
{
    TextObservationCancellation token;
    const TextObservationCancellation holder = token;
    int woken = 0;
    // The token is a parameter, so the coroutine keeps its own copy; `count` is a reference, so
    // `woken` must outlive the tasks.
    auto waiter = [](TextObservationCancellation t, int &count) -> QCoro::Task<> {
        co_await t.wait();
        ++count;
    };
    auto first = waiter(holder, woken);
    auto second = waiter(token, woken);
    EXPECT_FALSE(holder.isCancelled());
    token.cancel();
    // A repeated cancel wakes nobody again: the count ends at 2, one for each waiter.
    token.cancel();
    waitForTask(std::move(first));
    waitForTask(std::move(second));
    EXPECT_TRUE(holder.isCancelled());
    EXPECT_EQ(woken, 2);
    // Waiting on a cancelled token resolves at once.
    waitForTask(waiter(holder, woken));
    EXPECT_EQ(woken, 3);
}

TEST(UnavailablePorts, AreUnavailableAndAnswerNone)
{
    UnavailablePhotoTextCapturePort capture;
    UnavailableTextObservationPort text;
    UnavailableIngredientObservationPort ingredients;
    EXPECT_FALSE(capture.isAvailable());
    EXPECT_FALSE(text.isAvailable());
    EXPECT_FALSE(ingredients.isAvailable());

    auto image = std::make_shared<CapturedTextImage>(filled(4), QStringLiteral("image/png"), 2, 2);
    const TextObservationRequest request{ QStringLiteral("3f2c1b0a-9d8e-4c7b-a6f5-e4d3c2b1a098"), image,
                                          std::chrono::milliseconds(1000) };
    TextObservationCancellation token;
    EXPECT_EQ(waitForTask(capture.capture(token)), nullptr);
    // The closure lives until the whole expression ends, which keeps its reference captures valid
    // while the coroutine runs.
    EXPECT_TRUE(waitForTask([&]() -> QCoro::Task<bool> {
        co_return !(co_await text.observe(request, token)).has_value()
            && !(co_await ingredients.observe(request, token)).has_value();
    }()));
}

TEST(WipeTextObservationBuffer, ZeroFillsEveryKindOfBuffer)
{
    SecureBytes secure = filled(8);
    wipeTextObservationBuffer(&secure);
    EXPECT_TRUE(secure.isWiped());

    QByteArray answer(32, 'r');
    const QByteArray sharer = answer; // shares the storage
    // An ordinary write to a shared QByteArray detaches first, which would zero a fresh copy and
    // leave `sharer` with the text. The wipe has to reach the shared storage itself.
    wipeTextObservationBuffer(&answer);
    EXPECT_EQ(answer, QByteArray(32, '\0'));
    EXPECT_EQ(sharer, QByteArray(32, '\0')); // no unwiped copy survives

    std::string text(12, 's');
    wipeTextObservationBuffer(&text);
    EXPECT_EQ(text, std::string(12, '\0'));

    // None, and an array over read-only raw data, are left alone.
    wipeTextObservationBuffer(static_cast<QByteArray *>(nullptr));
    wipeTextObservationBuffer(static_cast<SecureBytes *>(nullptr));
    static const char readOnly[] = "constant";
    QByteArray raw = QByteArray::fromRawData(readOnly, 8);
    wipeTextObservationBuffer(&raw);
    EXPECT_EQ(raw, QByteArray("constant"));
}

} // namespace
