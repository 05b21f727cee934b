/*
 * Checks the claim rules for ID tokens as a pure function of claims, time and configuration,
 * without signatures or network. Each row alters one good claim set, so a wrong verdict points at
 * a single rule and its exact boundary.
 */
#include "services/account/verified_id_token_claims.h"

#include <gtest/gtest.h>

namespace {

const NativeOidcConfiguration kConfig{QStringLiteral("https://idp.example"), QStringLiteral("tamsel"),
                                      QStringLiteral("http://127.0.0.1:17745/callback")};
const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
// The same instant as kNow in seconds, so offsets in the table read directly as distances from
// now.
constexpr double kNowS = 1'800'000'000;

Json goodClaims()
{
    return {{"iss", "https://idp.example"}, {"sub", "user-1"}, {"aud", "tamsel"}, {"iat", kNowS - 10}, {"exp", kNowS + 300}};
}

} // namespace

// The clock tolerance is 60 s but its ends differ: iat may be exactly 60 s ahead, while exp must
// be less than 60 s past, so 59 passes and 60 fails. Those exp rows move iat back to 600 s ago to
// keep it before exp, leaving expiry as the deciding rule.
TEST(HasAdmittedNativeIdTokenClaims, TableOfEdges)
{
    const struct {
        const char *name;
        Json changes; // merged; null removes
        bool admitted;
    } cases[] = {
        {"good", Json::object(), true},
        {"issuer with trailing slash", {{"iss", "https://idp.example/"}}, false},
        {"no issuer", {{"iss", nullptr}}, false},
        {"sub with a space", {{"sub", "user 1"}}, false},
        {"sub of 255", {{"sub", std::string(255, 'a')}}, true},
        {"sub of 256", {{"sub", std::string(256, 'a')}}, false},
        {"empty sub", {{"sub", ""}}, false},
        {"aud list of the client", {{"aud", {"tamsel", "tamsel"}}}, true},
        {"aud empty list", {{"aud", Json::array()}}, false},
        {"aud list with another", {{"aud", {"tamsel", "other"}}}, false},
        {"aud other", {{"aud", "other"}}, false},
        {"azp other", {{"azp", "other"}}, false},
        {"azp client", {{"azp", "tamsel"}}, true},
        {"iat a text", {{"iat", "1"}}, false},
        {"exp equal to iat", {{"iat", kNowS}, {"exp", kNowS}}, false},
        {"iat 61 s ahead", {{"iat", kNowS + 61}}, false},
        {"iat 60 s ahead", {{"iat", kNowS + 60}}, true},
        {"exp 59 s past", {{"iat", kNowS - 600}, {"exp", kNowS - 59}}, true},
        {"exp 60 s past", {{"iat", kNowS - 600}, {"exp", kNowS - 60}}, false},
        {"nbf equal to exp", {{"nbf", kNowS + 300}}, false},
        {"nbf 61 s ahead", {{"nbf", kNowS + 61}}, false},
        {"nbf now", {{"nbf", kNowS}}, true},
        {"nbf a text", {{"nbf", "0"}}, false},
    };
    for (const auto &c : cases) {
        Json claims = goodClaims();
        // A null erases the claim, which tests absence and not a JSON null; other values replace
        // or add one.
        for (auto it = c.changes.begin(); it != c.changes.end(); ++it) {
            if (it->is_null())
                claims.erase(it.key());
            else
                claims[it.key()] = *it;
        }
        EXPECT_EQ(hasAdmittedNativeIdTokenClaims(claims, kNow, kConfig), c.admitted) << c.name;
    }
}
