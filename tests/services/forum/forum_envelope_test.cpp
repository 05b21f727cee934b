/*
 * Checks the functions that judge a forum answer before its content is used: headers, refusal
 * codes, the envelope around a result, the authors on a public page and the decoding of the body.
 * The functions are called directly with literal input, mostly from tables of cases, and the tests
 * share no changing state. Signed-in and public answers have separate readers, and where both get
 * the same input the tests pin down how their results differ. Refusals are compared by message,
 * with an empty string for input that is accepted.
 */
#include "services/forum/forum_envelope.h"

#include "support/forum_test_util.h"
#include "support/refusal.h"

#include <gtest/gtest.h>

using namespace forum_wire;

namespace {

// Stands for a header that was not sent, which is not the same as an empty one: a missing public
// length is allowed, an empty one is refused.
std::optional<QByteArray> none() { return std::nullopt; }

const char *const kUuidA = "0f8fad5b-d9cb-469f-a165-70867728950e";
const char *const kUuidB = "7c9e6679-7425-40de-944b-e07fc1f90ae7";

// Category 7, which the page tests ask for, is in this scope, so a refusal there comes from the
// page and not from the category.
ForumScope publicScope()
{
    return ForumScope::publicScope(forumJson(R"({"category_ids":[3,7],"operations":["scope.read","category.read","topic.read","post.read"]})"));
}

// An author that a public page accepts. The refused variants are made from copies of it, so each
// differs only in the members it changes.
ForumJson publicAuthor()
{
    ForumJson author = forumJson(R"({"profile_id":"","revision":"","availability":"available","visibility":"public",
        "updated_at":"2024-05-01T10:00:00Z","fields":{"display_name":"Ada"}})");
    author["profile_id"] = kUuidA;
    author["revision"] = kUuidB;
    return author;
}

// The topic repeats the category of its page, 7, and the author goes in unchecked, so a case may
// pass something that is not even an object.
ForumJson categoryPage(ForumJson author)
{
    ForumJson page = forumJson(R"({"category_id":7,"name":"Recipes","topics":[{"topic_id":11,"category_id":7,"title":"Lentils"}],"next_offset":null})");
    page["topics"][0]["author"] = std::move(author);
    return page;
}

} // namespace

TEST(ForumEnvelopeTest, HeaderRules)
{
    struct Case {
        const char *name;
        bool result;
        bool expected;
    };
    // Names and values of the content type ignore case and allow blanks around the separators, but
    // charset=utf-8 is the only parameter let through. A no-store must be a whole directive, not
    // the start of a longer word. A public length may be at most 2097152 and ten digits long, so
    // 12 padded to ten digits passes and padded to eleven does not.
    const QList<Case> cases{
        {"json", jsonContentType(QByteArray("application/json")), true},
        {"json utf-8 with blanks and capitals", jsonContentType(QByteArray("Application/JSON ;\tcharset = UTF-8")), true},
        {"json latin1", jsonContentType(QByteArray("application/json; charset=latin1")), false},
        {"text/json", jsonContentType(QByteArray("text/json")), false},
        {"json with a second parameter", jsonContentType(QByteArray("application/json;charset=utf-8;q=1")), false},
        {"no content type", jsonContentType(none()), false},
        {"no-store", noStore(QByteArray("no-store")), true},
        {"private and no-store", noStore(QByteArray("private, No-Store ")), true},
        {"only no-cache", noStore(QByteArray("no-cache")), false},
        {"no-store as part of a word", noStore(QByteArray("no-stored")), false},
        {"no cache control", noStore(none()), false},
        {"public length absent", publicDeclaredLengthAllowed(none()), true},
        {"public length 2097152", publicDeclaredLengthAllowed(QByteArray("2097152")), true},
        {"public length 2097153", publicDeclaredLengthAllowed(QByteArray("2097153")), false},
        {"public length with a plus", publicDeclaredLengthAllowed(QByteArray("+12")), false},
        {"public length of eleven digits", publicDeclaredLengthAllowed(QByteArray("00000000012")), false},
        {"public length of ten digits", publicDeclaredLengthAllowed(QByteArray("0000000012")), true},
        {"public length empty", publicDeclaredLengthAllowed(QByteArray("")), false},
        {"a cookie", publicCarriesCredential({{"Set-Cookie", "a=b"}}), true},
        {"an authorisation", publicCarriesCredential({{"authorization", "Bearer x"}}), true},
        {"an account id", publicCarriesCredential({{"X-Tovel-Account-Id", "u"}}), true},
        {"a session revision", publicCarriesCredential({{"x-tovel-session-revision", "1"}}), true},
        {"plain headers", publicCarriesCredential({{"Content-Type", "application/json"}, {"Cache-Control", "no-store"}}), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, c.expected);
    }
    // For signed-in answers an absent length counts as 0 and a malformed one gives no value.
    EXPECT_EQ(nativeDeclaredLength(none()), 0);
    EXPECT_EQ(nativeDeclaredLength(QByteArray("4096")), 4096);
    EXPECT_EQ(nativeDeclaredLength(QByteArray("-1")), std::nullopt);
    EXPECT_EQ(nativeDeclaredLength(QByteArray("1e3")), std::nullopt);
    // This number does not fit in 64 bits. It must still come out above the cap, so that a caller
    // refuses it as too large instead of seeing a wrapped, small value.
    EXPECT_GT(*nativeDeclaredLength(QByteArray("99999999999999999999999")), kNativeSuccessCap);
    // Repeated headers are found whatever their case and joined with a comma in the order
    // received, so a no-store in the second line is not lost.
    EXPECT_EQ(header({{"Cache-Control", "private"}, {"cache-control", "no-store"}}, "CACHE-CONTROL"),
              QByteArray("private, no-store"));
}

TEST(ForumEnvelopeTest, RefusalCodes)
{
    EXPECT_EQ(nativeRefusalCode(forumJson(R"({"error":"forum_rate_limited"})")), "forum_rate_limited");
    // An additional member does not hide a known code here, whereas the public reader below falls
    // back when it finds one.
    EXPECT_EQ(nativeRefusalCode(forumJson(R"({"error":"public_referral_consent_not_activated","x":1})")),
              "public_referral_consent_not_activated");
    // A code that only the public reader knows, a value that is not a string and a missing one all
    // end in the same general code, so unknown text from the server is not passed on.
    EXPECT_EQ(nativeRefusalCode(forumJson(R"({"error":"public_read_disabled"})")), "forum_unavailable");
    EXPECT_EQ(nativeRefusalCode(forumJson(R"({"error":["forum_rate_limited"]})")), "forum_unavailable");
    EXPECT_EQ(nativeRefusalCode(forumJson(R"({})")), "forum_unavailable");

    struct Case {
        int status;
        const char *body;
        const char *code;
    };
    // A public code counts only together with its own status: public_read_disabled is kept with
    // 403 but becomes public_reader_unavailable with 404 or 200. A code of the signed-in side gets
    // the same fallback, even with a status that fits a rate limit.
    const QList<Case> cases{
        {403, R"({"error":"public_read_disabled"})", "public_read_disabled"},
        {404, R"({"error":"public_read_disabled"})", "public_reader_unavailable"},
        {403, R"({"error":"public_read_disabled","detail":"x"})", "public_reader_unavailable"},
        {400, R"({"error":"invalid_public_request"})", "invalid_public_request"},
        {403, R"({"error":"public_scope_refused"})", "public_scope_refused"},
        {404, R"({"error":"public_content_unavailable"})", "public_content_unavailable"},
        {429, R"({"error":"public_rate_limited"})", "public_rate_limited"},
        {503, R"({"error":"public_reader_unavailable"})", "public_reader_unavailable"},
        {429, R"({"error":"forum_rate_limited"})", "public_reader_unavailable"},
        {200, R"({"error":"public_read_disabled"})", "public_reader_unavailable"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(publicRefusalCode(c.status, forumJson(c.body)), QString::fromLatin1(c.code));
    }
}

TEST(ForumEnvelopeTest, EnvelopesAreReadStrictly)
{
    // The result is returned as it stands, whatever its members, because the envelope readers
    // check only the frame around it.
    const ForumJson valid = forumJson(R"({"contract_version":1,"app_id":"tamsel","operation":"scope.read","result":{"a":1}})");
    EXPECT_EQ(readForumEnvelope(valid, QStringLiteral("scope.read")), forumJson(R"({"a":1})"));
    EXPECT_EQ(readPublicEnvelope(valid, QStringLiteral("scope.read")), forumJson(R"({"a":1})"));

    struct Case {
        const char *body;
        const char *signedIn;
    };
    // The version must be the integer 1; 1.0 and "1" are refused. The signed-in reader tells a
    // wrong set of members from a wrong value, while the public one answers both with a single
    // message.
    const QList<Case> cases{
        {R"({"contract_version":1,"app_id":"tamsel","operation":"scope.read","result":{},"extra":1})", "Unexpected forum fields."},
        {R"({"contract_version":1,"app_id":"tamsel","operation":"scope.read"})", "Unexpected forum fields."},
        {R"({"contract_version":1.0,"app_id":"tamsel","operation":"scope.read","result":{}})", "Forum authority mismatch."},
        {R"({"contract_version":2,"app_id":"tamsel","operation":"scope.read","result":{}})", "Forum authority mismatch."},
        {R"({"contract_version":"1","app_id":"tamsel","operation":"scope.read","result":{}})", "Forum authority mismatch."},
        {R"({"contract_version":1,"app_id":"other","operation":"scope.read","result":{}})", "Forum authority mismatch."},
        {R"({"contract_version":1,"app_id":"tamsel","operation":"topic.read","result":{}})", "Forum authority mismatch."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        const ForumJson object = forumJson(c.body);
        EXPECT_EQ(refusal([&] { readForumEnvelope(object, QStringLiteral("scope.read")); }), c.signedIn);
        EXPECT_EQ(refusal([&] { readPublicEnvelope(object, QStringLiteral("scope.read")); }),
                  "Public forum authority mismatch.");
    }
}

TEST(ForumEnvelopeTest, PublicPagesAdmitOnlyPublicOrUnavailableAuthors)
{
    const ForumScope scope = publicScope();
    struct Case {
        const char *name;
        ForumJson author;
        const char *refusal;
    };
    ForumJson withheld = publicAuthor();
    withheld["availability"] = "withheld";
    withheld["visibility"] = "withheld";
    // Even without its fields this author still has a profile id and a revision, and that is
    // enough for a public page to refuse it.
    withheld.erase("fields");
    // Copied after the changes above, so it also lacks fields and has its visibility withheld.
    ForumJson suspended = withheld;
    suspended["availability"] = "suspended";
    // Only the visibility differs from the accepted author, which shows that being available is
    // not enough.
    ForumJson hiddenAvailable = publicAuthor();
    hiddenAvailable["visibility"] = "withheld";
    const QList<Case> cases{
        {"public", publicAuthor(), ""},
        {"unavailable", forumJson(R"({"availability":"unavailable"})"), ""},
        {"unavailable with a second key", forumJson(R"({"availability":"unavailable","profile_id":"x"})"),
         "Unexpected forum fields."},
        {"withheld", withheld, "Unavailable public author leaked profile metadata."},
        {"suspended", suspended, "Unavailable public author leaked profile metadata."},
        {"available but not public", hiddenAvailable, "Unavailable public author leaked profile metadata."},
        {"no object", forumJson(R"("Ada")"), "Invalid forum object."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusal([&] { readPublicCategoryPage(categoryPage(c.author), scope, 7, 0); }), c.refusal);
    }
    const ForumCategoryPage page = readPublicCategoryPage(categoryPage(publicAuthor()), scope, 7, 0);
    EXPECT_EQ(page.topics().first().author().authorLabel(), "Ada");
    // Malformed pages must end in the reader's own refusal and not in an error of the JSON
    // library: first the topics are an object instead of a list, then a topic has no author.
    EXPECT_EQ(refusal([&] { readPublicCategoryPage(forumJson(R"({"topics":{}})"), scope, 7, 0); }),
              "Invalid forum object.");
    EXPECT_EQ(refusal([&] { readPublicCategoryPage(forumJson(R"({"topics":[{"topic_id":1}]})"), scope, 7, 0); }),
              "Invalid forum object.");
}

TEST(ForumEnvelopeTest, AnswerBodiesMustBeJsonObjectsInUtf8)
{
    // In this raw literal the accent is a JSON escape made of ASCII characters; the next line has
    // the same letter as its two UTF-8 bytes, followed by blanks that are allowed.
    EXPECT_TRUE(decodeAnswerObject(R"({"a":"\u00e9"})"));
    EXPECT_TRUE(decodeAnswerObject("{\"a\":\"\xc3\xa9\"}  \n"));
    // The byte c3 opens a two-byte sequence, but a quote follows it. The body is refused as a
    // whole rather than read with a replacement character.
    EXPECT_FALSE(decodeAnswerObject("{\"a\":\"\xc3\"}"));
    EXPECT_FALSE(decodeAnswerObject("[]"));
    EXPECT_FALSE(decodeAnswerObject("\"text\""));
    // Only whitespace may follow the object, so a second one after it makes the body invalid.
    EXPECT_FALSE(decodeAnswerObject("{} {}"));
    EXPECT_FALSE(decodeAnswerObject(""));
}
