/*
 * Holds the application's error types to one contract: an error a person may see derives from
 * AppError and gives the same text from userMessage() and, as UTF-8, from what(). Compile-time
 * checks fix the hierarchy that catch clauses depend on. A table then throws each listed error
 * twice, caught once as AppError and once as std::exception, and a row can add a check of the
 * type's own accessors. A new error type is covered only once it has its own check and row here.
 */
#include "utils/app_error.h"

#include "config/build_config.h"
#include "models/forum/forum_records.h"
#include "models/quiz/question.h"
#include "message_channel.h"
#include "services/account/account_exceptions.h"
#include "services/backend/nakama_client.h"
#include "services/backend/nakama_exceptions.h"
#include "services/backend/rpc_error.h"
#include "services/content/question_service.h"
#include "services/network/http_client.h"
#include "services/photo/photo_assistance_refusal.h"
#include "services/photo/photo_preparation.h"
#include "services/rooms/nakama_realtime_connection.h"
#include "services/storage/asset_store.h"
#include "services/storage/preferences_store.h"
#include "utils/deadline.h"
#include "utils/json_util.h"
#include "utils/service_locator.h"

#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

namespace {

// Every error that can reach a person shares the base; a programming error
// does not.
static_assert(std::is_base_of_v<std::runtime_error, AppError>);
// One handler for NakamaException takes the session, configuration and protocol errors below
// together.
static_assert(std::is_base_of_v<AppError, NakamaException>);
static_assert(std::is_base_of_v<NakamaException, NakamaSessionChangedException>);
static_assert(std::is_base_of_v<NakamaException, NakamaSessionExpiredException>);
static_assert(std::is_base_of_v<NakamaException, NakamaConfigurationException>);
static_assert(std::is_base_of_v<NakamaException, NakamaProtocolException>);
// Checked against AppError alone, so nothing here promises that a handler for NakamaException also
// catches this one.
static_assert(std::is_base_of_v<AppError, NakamaApiException>);
static_assert(std::is_base_of_v<AppError, PlatformRpcException>);
static_assert(std::is_base_of_v<AppError, HttpError>);
static_assert(std::is_base_of_v<AppError, QuestionBankError>);
static_assert(std::is_base_of_v<AppError, PhotoAssistanceRefused>);
static_assert(std::is_base_of_v<AppError, PreferencesError>);
static_assert(std::is_base_of_v<AppError, AssetNotFound>);
static_assert(std::is_base_of_v<AppError, QuestionFormatError>);
static_assert(std::is_base_of_v<AppError, ForumFailure>);
static_assert(std::is_base_of_v<AppError, DeadlineExceeded>);
static_assert(std::is_base_of_v<AppError, JsonFormatError>);
static_assert(std::is_base_of_v<AppError, ChannelError>);
static_assert(std::is_base_of_v<AppError, NakamaRealtimeError>);
static_assert(std::is_base_of_v<AppError, PhotoFormatError>);
// Cancellations share one type.
static_assert(std::is_base_of_v<AppError, OperationCancelled>);
// A handler for OperationCancelled therefore takes a cancelled sign-in as well. It has to stand
// before a handler for AppError, which would otherwise match first.
static_assert(std::is_base_of_v<OperationCancelled, AccountSignInCancelledException>);
// Handlers for AppError let a missing service pass, so it is not mistaken for an error with a text
// for the user.
static_assert(!std::is_base_of_v<AppError, ServiceNotFound>);

// One row of the table. raise is a function and not a stored error because each row is thrown
// twice, and throwing the concrete type keeps that type for the handlers.
struct Case {
    const char *name;
    std::function<void()> raise;
    QString text;
    // The type's own accessors, checked on the caught error.
    std::function<void(const AppError &)> alsoCheck = [](const AppError &) {};
};

// Gives the caught error as its concrete type, to reach that type's accessors. The reference
// points to the error itself, so it must not be kept after the handler ends.
template<typename T>
const T &as(const AppError &error)
{
    const auto *typed = dynamic_cast<const T *>(&error);
    // std::logic_error is not an AppError. Thrown from within a handler it leaves the test body,
    // so GoogleTest reports a failure and the remaining rows do not run.
    if (!typed)
        throw std::logic_error("caught the wrong type");
    return *typed;
}

TEST(AppError, EveryDerivedErrorCarriesItsUserText)
{
    // Built from BuildConfig so that the expected text follows the configured support address.
    const QString accountCheck = QStringLiteral("We need to check your forum account before you can post. Email ")
        + QString::fromUtf8(BuildConfig::supportEmail) + QStringLiteral(" and we will sort it out.");
    // A type with several texts has several rows: NakamaApiException names the code if there is
    // one (6) and the HTTP status if not (502), and ForumFailure turns its code into a sentence,
    // with a general one for a code it does not know.
    const Case cases[] = {
        {"NakamaException", [] { throw NakamaException(QStringLiteral("Sign-in is not available.")); },
         QStringLiteral("Sign-in is not available."),
         [](const AppError &e) {
             // For this type message() equals the user text, which is not so for the API and RPC
             // errors below.
             EXPECT_EQ(as<NakamaException>(e).message(), QStringLiteral("Sign-in is not available."));
         }},
        {"NakamaSessionChangedException", [] { throw NakamaSessionChangedException(); },
         QStringLiteral("The account changed before this operation completed."),
         [](const AppError &e) {
             // No text is passed in, so the constructor has to supply this sentence itself.
             EXPECT_EQ(as<NakamaException>(e).message(),
                 QStringLiteral("The account changed before this operation completed."));
         }},
        {"NakamaSessionExpiredException", [] { throw NakamaSessionExpiredException(); },
         QStringLiteral("Your sign-in expired. Please sign in again on this device.")},
        {"NakamaConfigurationException",
         [] { throw NakamaConfigurationException(QStringLiteral("Guest identity storage could not be updated.")); },
         QStringLiteral("Guest identity storage could not be updated.")},
        {"NakamaProtocolException",
         [] { throw NakamaProtocolException(QStringLiteral("The game server returned an unusable session.")); },
         QStringLiteral("The game server returned an unusable session.")},
        {"NakamaApiException with a code", [] { throw NakamaApiException(409, 6, QStringLiteral("taken")); },
         QStringLiteral("Game server refused the request with code 6"),
         [](const AppError &e) {
             // The server's own word, taken, stays available to code but is not in the user text.
             // The status 409 is left out of that text as well, because a code is present.
             const auto &api = as<NakamaApiException>(e);
             EXPECT_EQ(api.httpStatus(), 409);
             EXPECT_EQ(api.code(), std::optional<int>(6));
             EXPECT_EQ(api.message(), QStringLiteral("taken"));
         }},
        {"NakamaApiException without a code", [] { throw NakamaApiException(502, std::nullopt, {}); },
         QStringLiteral("Game server answered with HTTP status 502"),
         [](const AppError &e) { EXPECT_EQ(as<NakamaApiException>(e).code(), std::nullopt); }},
        {"PlatformRpcException", [] { throw PlatformRpcException(14, QStringLiteral(R"({"cause":"internal"})")); },
         QStringLiteral("Platform RPC failed with code 14"),
         [](const AppError &e) {
             EXPECT_EQ(as<PlatformRpcException>(e).code(), 14);
             // The raw payload is kept unchanged in message(), while the user text gives only the
             // code.
             EXPECT_EQ(as<PlatformRpcException>(e).message(), QStringLiteral(R"({"cause":"internal"})"));
         }},
        {"HttpError", [] { throw HttpError(HttpError::Kind::Timeout, QStringLiteral("The server did not answer in time.")); },
         QStringLiteral("The server did not answer in time."),
         [](const AppError &e) { EXPECT_EQ(as<HttpError>(e).kind(), HttpError::Kind::Timeout); }},
        {"QuestionBankError", [] { throw QuestionBankError("question asset is not a list"); },
         QStringLiteral("question asset is not a list")},
        {"PhotoAssistanceRefused",
         [] { throw PhotoAssistanceRefused(PhotoAssistanceRefusal::allowanceExhausted); },
         QStringLiteral("Photo review refused: allowanceExhausted"),
         [](const AppError &e) {
             EXPECT_EQ(as<PhotoAssistanceRefused>(e).refusal(), PhotoAssistanceRefusal::allowanceExhausted);
         }},
        // Non-ASCII texts travel as UTF-8 in what().
        {"PreferencesError",
         [] {
             // The é is one character in the QString but two bytes in what(), so this row fails if
             // the text passes through Latin-1 on the way.
             throw PreferencesError(
                 QStringLiteral("The preferences could not be saved: %1").arg(QStringLiteral("Accès refusé")));
         },
         QStringLiteral("The preferences could not be saved: Accès refusé")},
        {"AssetNotFound", [] { throw AssetNotFound(QStringLiteral("assets/fonts/Gelasio-Regular.ttf")); },
         QStringLiteral("Asset not found: assets/fonts/Gelasio-Regular.ttf")},
        {"QuestionFormatError", [] { throw QuestionFormatError(std::string("question \"id\" is not an integer")); },
         QStringLiteral("question \"id\" is not an integer")},
        {"ForumFailure", [] { throw ForumFailure(QStringLiteral("authentication_required")); },
         QStringLiteral("Sign in to use the forum."),
         [](const AppError &e) {
             // The code is kept as given even when the sentence shown is the general one, as the
             // row for Session_Changed also checks.
             EXPECT_EQ(as<ForumFailure>(e).code(), QStringLiteral("authentication_required"));
             EXPECT_EQ(as<ForumFailure>(e).toString(), QStringLiteral("Sign in to use the forum."));
         }},
        {"ForumFailure with a shared text", [] { throw ForumFailure(QStringLiteral("association_unavailable")); },
         accountCheck},
        {"ForumFailure of an unknown code", [] { throw ForumFailure(QStringLiteral("Session_Changed")); },
         QStringLiteral("The community couldn't be reached. Check your connection and try again."),
         [](const AppError &e) { EXPECT_EQ(as<ForumFailure>(e).code(), QStringLiteral("Session_Changed")); }},
        {"DeadlineExceeded", [] { throw DeadlineExceeded(); }, QStringLiteral("The operation did not finish in time.")},
        {"ChannelError", [] { throw ChannelError(QStringLiteral("dialog-busy"), QStringLiteral("A share is already open")); },
         QStringLiteral("dialog-busy: A share is already open"),
         [](const AppError &e) {
             // Here the user text joins the two parts as code, colon and message, and each part
             // can still be read alone.
             EXPECT_EQ(as<ChannelError>(e).code(), QStringLiteral("dialog-busy"));
             EXPECT_EQ(as<ChannelError>(e).message(), QStringLiteral("A share is already open"));
         }},
        {"NakamaRealtimeError", [] { throw NakamaRealtimeError(3, QStringLiteral("Match not found")); },
         QStringLiteral("Match not found"),
         [](const AppError &e) { EXPECT_EQ(as<NakamaRealtimeError>(e).code(), 3); }},
        {"PhotoFormatError", [] { throw PhotoFormatError("Photo pixel bound."); }, QStringLiteral("Photo pixel bound.")},
        {"OperationCancelled", [] { throw OperationCancelled(); }, QStringLiteral("The operation was cancelled.")},
        {"AccountSignInCancelledException", [] { throw AccountSignInCancelledException(); },
         QStringLiteral("Sign-in was canceled.")},
        {"JsonFormatError from bytes", [] { throw JsonFormatError(std::string("Invalid caf\xc3\xa9 object.")); },
         QStringLiteral("Invalid café object."),
         [](const AppError &e) { EXPECT_EQ(as<JsonFormatError>(e).message(), QStringLiteral("Invalid café object.")); }},
        {"JsonFormatError from text", [] { throw JsonFormatError(QStringLiteral("Invalid forum object.")); },
         QStringLiteral("Invalid forum object.")},
    };
    for (const Case &c : cases) {
        // Names the row in each failure below, including those raised inside the row's own lambda.
        SCOPED_TRACE(c.name);
        // Without this flag a raise that throws nothing would skip the checks and pass.
        bool caught = false;
        // The error is caught by reference, so its concrete type survives for the cast in as;
        // catching by value would slice it to AppError.
        try {
            c.raise();
        } catch (const AppError &error) {
            caught = true;
            EXPECT_EQ(error.userMessage(), c.text);
            EXPECT_EQ(QByteArray(error.what()), c.text.toUtf8());
            // A row without a check of its own uses the default that does nothing. The default is
            // needed, since calling an empty std::function throws std::bad_function_call.
            c.alsoCheck(error);
        }
        EXPECT_TRUE(caught);
        // Handlers written against the standard base still see the same text.
        try {
            // The first error is gone once its handler ends, so it is thrown afresh. This round
            // needs no flag, because the first one already fails the row if nothing is thrown.
            c.raise();
        } catch (const std::exception &error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), c.text);
        }
    }
}

TEST(AppError, BytesGivenAsTextAreKeptExactly)
{
    // A text built as bytes that are not UTF-8 stays as given in what().
    const std::string bytes = "unreadable \xff byte";
    // The byte 0xff never occurs in UTF-8, so decoding replaces it and it cannot be regained from
    // the text. That is why what() has to keep the bytes themselves, while userMessage() gives the
    // decoded form.
    const AppError error(bytes);
    EXPECT_EQ(std::string(error.what()), bytes);
    EXPECT_EQ(error.userMessage(), QString::fromStdString(bytes));
}

} // namespace
