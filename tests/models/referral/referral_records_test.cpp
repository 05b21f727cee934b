#include "models/referral/referral_records.h"

#include <gtest/gtest.h>

TEST(ReferralReference, SixtyFourLowerCaseHexDigits)
{
    const std::string code = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
    std::string upper = code;
    for (char &c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    struct Case {
        Json value;
        bool valid;
    } cases[] = {
        {code, true},
        {std::string(64, 'f'), true},
        {upper, false},
        {code.substr(0, 63), false},
        {code + "0", false},
        {code.substr(0, 63) + "g", false},
        {code.substr(0, 63) + "\n", false},
        {code + "\n", false},
        {" " + code.substr(1), false},
        {"", false},
        {12345, false},
        {nullptr, false},
        {Json::array({code}), false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(referralReference(c.value), c.valid) << c.value.dump();
        EXPECT_EQ(referralReference(OrderedJson(c.value)), c.valid) << c.value.dump();
        if (c.value.is_string()) {
            EXPECT_EQ(referralReference(QString::fromStdString(c.value.get<std::string>())), c.valid);
        }
    }
}
