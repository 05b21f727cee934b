/*
 * Decides how much of a failed RPC can be believed. A refusal keeps its status code, and it gets a
 * cause only when kCauses lists that cause for the family with exactly this code. The
 * exception_ptr overload unwraps the error and passes it to the other one.
 */
#include "services/backend/rpc_error.h"

#include "utils/json_util.h"

#include <array>
#include <string_view>

namespace {

// An empty code means the family does not use this cause; codeFor then answers just as it does for
// an unknown cause.
struct CauseCodes {
    std::string_view cause;
    std::optional<int> identity;
    std::optional<int> claim;
};

constexpr std::array kCauses{
    CauseCodes{"idp_unavailable", 14, 14},
    CauseCodes{"database_unavailable", 14, 14},
    CauseCodes{"not_configured", 14, 14},
    CauseCodes{"malformed_request", 3, 3},
    CauseCodes{"rate_limited", 8, 8},
    CauseCodes{"internal", 13, 13},
    CauseCodes{"unauthenticated", 16, 16},
    CauseCodes{"forbidden", 7, std::nullopt},
    CauseCodes{"identity_rejected", 7, std::nullopt},
    CauseCodes{"identity_conflict", 7, std::nullopt},
    CauseCodes{"claim_refused", std::nullopt, 9},
};

std::optional<int> codeFor(RpcFamily family, std::string_view cause)
{
    for (const auto &entry : kCauses) {
        if (entry.cause == cause)
            return family == RpcFamily::identity ? entry.identity : entry.claim;
    }
    return std::nullopt;
}

} // namespace

PlatformRpcException::PlatformRpcException(int code, QString message)
    : AppError("Platform RPC failed with code " + std::to_string(code)),
      m_code(code), m_message(std::move(message))
{
}

RpcFailure decodeRpcFailure(RpcFamily family, const std::exception &error)
{
    const auto *rpc = dynamic_cast<const PlatformRpcException *>(&error);
    if (!rpc)
        return {};
    RpcFailure failure;
    failure.code = rpc->code();
    const auto decoded = json_util::tryParse(rpc->message().toUtf8());
    if (!decoded)
        return failure;
    const auto cause = json_util::optString(*decoded, "cause");
    // An empty optional never equals a number, so unknown causes drop out here. For the claim
    // family, "claim_refused" with code 9 is kept; with code 13 only the 13 is returned.
    if (cause && codeFor(family, *cause) == rpc->code())
        failure.cause = json_util::toQString(*cause);
    return failure;
}

RpcFailure decodeRpcFailure(RpcFamily family, std::exception_ptr error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return decodeRpcFailure(family, e);
    } catch (...) {
        // An error not derived from std::exception gives neither code nor cause, like one that is
        // no RPC refusal.
        return {};
    }
}
