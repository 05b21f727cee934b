#pragma once

#include "utils/app_error.h"

#include <QString>

#include <exception>
#include <optional>

// An RPC refused by the game server, with its numeric status code (gRPC
// codes: 3 invalid argument, 7 permission denied, 8 resource exhausted,
// 9 failed precondition, 13 internal, 14 unavailable, 16 unauthenticated)
// and its message (empty when it sent none). The user text names the code.
class PlatformRpcException : public AppError {
public:
    PlatformRpcException(int code, QString message);
    int code() const { return m_code; }
    const QString &message() const { return m_message; }

private:
    int m_code;
    QString m_message;
};

enum class RpcFamily {
    identity, // account status, account deletion
    claim,    // guest transfer
};

struct RpcFailure {
    std::optional<int> code;
    std::optional<QString> cause;
};

// The status code of a refusal, and its cause when the message is a JSON
// object whose "cause" the family knows for exactly that code.
RpcFailure decodeRpcFailure(RpcFamily family, std::exception_ptr error);
RpcFailure decodeRpcFailure(RpcFamily family, const std::exception &error);
