#include "models/referral/referral_records.h"

#include <gtest/gtest.h>

TEST(ReferralReference, IsTheLowerHex64Check)
{
    // The rule itself is that of utils/strict_fields (tested there).
    const std::string code = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
    for (const std::string &text : {code, code.substr(0, 63) + "G", std::string()}) {
        const bool valid = text == code;
        EXPECT_EQ(referralReference(Json(text)), valid) << text;
        EXPECT_EQ(referralReference(OrderedJson(text)), valid) << text;
        EXPECT_EQ(referralReference(QString::fromStdString(text)), valid) << text;
    }
    EXPECT_FALSE(referralReference(Json(12345)));
}
