#include "services/photo/photo_assistance_refusal.h"

#include "utils/json_util.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The message text as the reservation RPC puts it: JSON inside a string.
std::string causeMessage(const std::string &cause, const std::string &extra = {})
{
    return R"({"cause":")" + cause + R"(","detail":"Try again later.")" + extra + "}";
}

std::string answer(const OrderedJson &body)
{
    return body.dump();
}

struct Case {
    const char *label;
    std::string body;
    std::optional<PhotoAssistanceRefusal> refusal;
};

class PhotoUsageRefusalTest : public testing::TestWithParam<Case> { };

TEST_P(PhotoUsageRefusalTest, DecodesTheAnswer)
{
    const std::string &body = GetParam().body;
    EXPECT_EQ(decodePhotoUsageRefusal(QByteArrayView(body.data(), qsizetype(body.size()))), GetParam().refusal)
        << body;
}

const std::string kExhausted = causeMessage("allowance_exhausted");

INSTANTIATE_TEST_SUITE_P(
    Answers, PhotoUsageRefusalTest,
    testing::Values(
        // The table.
        Case{ "unauthenticated", answer({ { "code", 16 }, { "message", causeMessage("unauthenticated") } }),
              PhotoAssistanceRefusal::unauthenticated },
        Case{ "allowance_exhausted", answer({ { "code", 9 }, { "message", kExhausted } }),
              PhotoAssistanceRefusal::allowanceExhausted },
        Case{ "reservation_active", answer({ { "code", 9 }, { "message", causeMessage("reservation_active") } }),
              PhotoAssistanceRefusal::reservationActive },
        Case{ "cause_with_other_code", answer({ { "code", 16 }, { "message", kExhausted } }), std::nullopt },
        Case{ "unauthenticated_with_code_9", answer({ { "code", 9 }, { "message", causeMessage("unauthenticated") } }),
              std::nullopt },
        Case{ "unknown_cause", answer({ { "code", 9 }, { "message", causeMessage("quota") } }), std::nullopt },
        // The shape a Nakama server answers a runtime error with: "error" holds an object.
        Case{ "nakama_runtime_error", answer({ { "code", 9 }, { "error", OrderedJson::object() }, { "message", kExhausted } }),
              PhotoAssistanceRefusal::allowanceExhausted },
        Case{ "error_is_a_number", answer({ { "code", 9 }, { "error", 3 }, { "message", kExhausted } }),
              PhotoAssistanceRefusal::allowanceExhausted },
        // "message" and "error" both texts.
        Case{ "equal_texts", answer({ { "code", 9 }, { "error", kExhausted }, { "message", kExhausted } }),
              PhotoAssistanceRefusal::allowanceExhausted },
        Case{ "different_texts",
              answer({ { "code", 9 }, { "error", causeMessage("reservation_active") }, { "message", kExhausted } }),
              std::nullopt },
        // "error" stands in for a missing or null "message".
        Case{ "error_only", answer({ { "code", 9 }, { "error", kExhausted } }), PhotoAssistanceRefusal::allowanceExhausted },
        Case{ "null_message", answer({ { "code", 9 }, { "message", nullptr }, { "error", kExhausted } }),
              PhotoAssistanceRefusal::allowanceExhausted },
        Case{ "null_message_object_error", answer({ { "code", 9 }, { "message", nullptr }, { "error", OrderedJson::object() } }),
              std::nullopt },
        Case{ "message_not_text", answer({ { "code", 9 }, { "message", 5 }, { "error", kExhausted } }), std::nullopt },
        Case{ "no_message", answer({ { "code", 9 } }), std::nullopt },
        // Further keys of the answer are ignored.
        Case{ "extra_answer_key", answer({ { "code", 9 }, { "message", kExhausted }, { "details", "x" } }),
              PhotoAssistanceRefusal::allowanceExhausted },
        // The code.
        Case{ "code_9_0", answer({ { "code", 9.0 }, { "message", kExhausted } }), std::nullopt },
        Case{ "code_text", answer({ { "code", "9" }, { "message", kExhausted } }), std::nullopt },
        Case{ "no_code", answer({ { "message", kExhausted } }), std::nullopt },
        // The message text.
        Case{ "third_message_key", answer({ { "code", 9 }, { "message", causeMessage("allowance_exhausted", R"(,"retry":1)") } }),
              std::nullopt },
        Case{ "missing_detail", answer({ { "code", 9 }, { "message", R"({"cause":"allowance_exhausted"})" } }), std::nullopt },
        Case{ "detail_not_text", answer({ { "code", 9 }, { "message", R"({"cause":"allowance_exhausted","detail":1})" } }),
              std::nullopt },
        Case{ "plain_text_message", answer({ { "code", 9 }, { "message", "allowance_exhausted" } }), std::nullopt },
        Case{ "duplicate_cause",
              answer({ { "code", 9 }, { "message", R"({"cause":"x","cause":"allowance_exhausted","detail":""})" } }),
              std::nullopt },
        Case{ "message_over_4096_bytes",
              answer({ { "code", 9 }, { "message", causeMessage("allowance_exhausted").insert(1, std::string(4096, ' ')) } }),
              std::nullopt },
        Case{ "message_of_4096_bytes",
              answer({ { "code", 9 },
                       { "message", kExhausted + std::string(4096 - kExhausted.size(), ' ') } }),
              PhotoAssistanceRefusal::allowanceExhausted },
        // The answer itself.
        Case{ "answer_over_8192_bytes",
              answer({ { "code", 9 }, { "message", kExhausted }, { "pad", std::string(8192, 'p') } }), std::nullopt },
        Case{ "not_json", "Auth token invalid", std::nullopt },
        Case{ "empty", "", std::nullopt },
        Case{ "a_list", "[9]", std::nullopt },
        Case{ "hand_written", R"({"code":9,"message":)" + OrderedJson(kExhausted).dump() + "}",
              PhotoAssistanceRefusal::allowanceExhausted },
        Case{ "duplicate_code", R"({"code":16,"code":9,"message":)" + OrderedJson(kExhausted).dump() + "}", std::nullopt }),
    [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.label); });

TEST(PhotoAssistanceRefused, CarriesItsRefusalAndText)
{
    const PhotoAssistanceRefused refused(PhotoAssistanceRefusal::reservationActive);
    EXPECT_EQ(refused.refusal(), PhotoAssistanceRefusal::reservationActive);
    EXPECT_STREQ(refused.what(), "Photo review refused: reservationActive");
    EXPECT_EQ(toString(PhotoAssistanceRefusal::allowanceExhausted), QStringLiteral("PhotoAssistanceRefusal.allowanceExhausted"));
}

} // namespace
