/*
 * Checks that decodeRpcFailure keeps the code of a platform RPC exception, and gives a cause only
 * where the family, the code and the JSON in the message agree. A table drives the decoding: a row
 * becomes an exception pointer, goes through the decoder, and is compared on both fields. Failures
 * of other types must yield neither field. A last test pins the exception texts.
 */
#include "services/backend/nakama_exceptions.h"
#include "services/backend/rpc_error.h"

#include <gtest/gtest.h>

namespace {

struct DecodeCase {
    const char *name;
    RpcFamily family;
    int code;
    const char *message;
    // Empty where the decoder must give no cause; the code is expected back even then. So code 13
    // with "identity_conflict" yields 13 and no cause, while code 7 with the same message yields
    // both.
    std::optional<QString> cause;
};

const DecodeCase kCases[] = {
    {"identity conflict", RpcFamily::identity, 7, R"({"cause":"identity_conflict"})", QStringLiteral("identity_conflict")},
    {"code differs from the table", RpcFamily::identity, 13, R"({"cause":"identity_conflict"})", std::nullopt},
    {"not JSON", RpcFamily::identity, 7, "denied", std::nullopt},
    {"claim refused", RpcFamily::claim, 9, R"({"cause":"claim_refused"})", QStringLiteral("claim_refused")},
    {"claim family has no forbidden", RpcFamily::claim, 7, R"({"cause":"forbidden"})", std::nullopt},
    {"identity family has no claim_refused", RpcFamily::identity, 9, R"({"cause":"claim_refused"})", std::nullopt},
    {"shared cause", RpcFamily::claim, 14, R"({"cause":"idp_unavailable","x":1})", QStringLiteral("idp_unavailable")},
    {"unknown cause", RpcFamily::identity, 14, R"({"cause":"meteor"})", std::nullopt},
    {"cause not a text", RpcFamily::identity, 8, R"({"cause":8})", std::nullopt},
    {"a list, not an object", RpcFamily::identity, 8, R"(["rate_limited"])", std::nullopt},
    {"empty message", RpcFamily::identity, 16, "", std::nullopt},
};

} // namespace

TEST(RpcErrorTest, DecodesCausesByFamilyAndCode)
{
    for (const DecodeCase &c : kCases) {
        SCOPED_TRACE(c.name);
        const PlatformRpcException error(c.code, QString::fromUtf8(c.message));
        const RpcFailure failure = decodeRpcFailure(c.family, std::make_exception_ptr(error));
        EXPECT_EQ(failure.code, c.code);
        EXPECT_EQ(failure.cause, c.cause);
    }
}

TEST(RpcErrorTest, OtherFailuresGiveNeitherCodeNorCause)
{
    // The runtime_error carries well-formed cause JSON, which shows that the exception type
    // decides and not its text. The int and the null pointer cover a throw that is no
    // std::exception and no exception at all.
    const std::exception_ptr others[] = {
        std::make_exception_ptr(NakamaSessionChangedException()),
        std::make_exception_ptr(std::runtime_error(R"({"cause":"internal"})")),
        std::make_exception_ptr(42),
        nullptr,
    };
    for (const auto &error : others) {
        const RpcFailure failure = decodeRpcFailure(RpcFamily::identity, error);
        EXPECT_FALSE(failure.code.has_value());
        EXPECT_FALSE(failure.cause.has_value());
    }
}

TEST(RpcErrorTest, ExceptionTexts)
{
    EXPECT_STREQ(PlatformRpcException(14, QString()).what(), "Platform RPC failed with code 14");
    EXPECT_STREQ(NakamaSessionChangedException().what(), "The account changed before this operation completed.");
    EXPECT_TRUE(QString::fromUtf8(NakamaSessionExpiredException().what()).startsWith(QStringLiteral("Your sign-in expired.")));
}
