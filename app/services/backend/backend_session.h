#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>

// A game-server session: the two tokens and what the client reads from the
// access token's claims. Other components read it and never store it.
struct BackendSession {
    QString token;
    QString refreshToken;
    QString userId;
    QString username;
    QDateTime expiresAt;        // UTC; from the access token's "exp"
    QDateTime refreshExpiresAt; // UTC; invalid when there is no refresh token
    QMap<QString, QString> vars;

    // Rebuilds a session from its two tokens; none when either is empty or the
    // access token carries no usable "uid" and "exp".
    static std::optional<BackendSession> fromTokens(const QString &token, const QString &refreshToken);
    // As the server handed it out: the refresh token may be missing.
    static std::optional<BackendSession> fromServerTokens(const QString &token, const QString &refreshToken);

    bool expiresWithin(const QDateTime &now, std::chrono::seconds margin) const;
    bool refreshExpired(const QDateTime &now) const;

    bool operator==(const BackendSession &other) const
    {
        return token == other.token && refreshToken == other.refreshToken;
    }
};

// The claims object of a JSON web token, or none when the token is not three
// dot-separated parts whose middle one is base64url of a JSON object in
// strict UTF-8.
std::optional<nlohmann::json> decodeTokenClaims(const QString &token);
