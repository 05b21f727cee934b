/*
 * Reads a session out of the server's tokens. decodeTokenClaims unpacks the middle part of a
 * token, expiryOf takes the expiry from its claims, and fromServerTokens combines both into a
 * BackendSession, or yields nothing when a needed claim is missing. fromTokens is the stricter way
 * in that also demands a refresh token. The two expiry tests then work on the times kept in the
 * session.
 */
#include "services/backend/backend_session.h"

#include "utils/json_util.h"

#include <QStringDecoder>

namespace {

std::optional<QDateTime> expiryOf(const nlohmann::json &claims)
{
    const auto it = claims.find("exp");
    if (it == claims.end() || !it->is_number())
        return std::nullopt;
    const double seconds = it->get<double>();
    // Written as a negation so that NaN fails too. The upper bound keeps the cast to qint64 and
    // Qt's conversion to milliseconds in range. A fraction is cut off: 1700000000.9 becomes
    // 1700000000.
    if (!(seconds > 0) || seconds > 1e12)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(qint64(seconds), Qt::UTC);
}

} // namespace

std::optional<nlohmann::json> decodeTokenClaims(const QString &token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(
        parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    // Stateless makes a sequence cut off at the end an error. The decoder works only when its
    // result is turned into a QString, hence the discarded conversion.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(utf8.decode(*decoded));
    if (utf8.hasError())
        return std::nullopt;
    auto claims = json_util::tryParse(*decoded);
    if (!claims || !claims->is_object())
        return std::nullopt;
    return claims;
}

std::optional<BackendSession> BackendSession::fromServerTokens(const QString &token, const QString &refreshToken)
{
    if (token.isEmpty())
        return std::nullopt;
    const auto claims = decodeTokenClaims(token);
    if (!claims)
        return std::nullopt;
    const auto uid = json_util::optQString(*claims, "uid");
    const auto expires = expiryOf(*claims);
    if (!uid || uid->isEmpty() || !expires)
        return std::nullopt;
    BackendSession session;
    session.token = token;
    session.refreshToken = refreshToken;
    session.userId = *uid;
    session.username = json_util::optQString(*claims, "usn").value_or(QString());
    session.expiresAt = *expires;
    if (const auto vrs = claims->find("vrs"); vrs != claims->end() && vrs->is_object()) {
        for (auto it = vrs->begin(); it != vrs->end(); ++it) {
            if (it->is_string())
                session.vars.insert(json_util::toQString(it.key()), json_util::toQString(it->get<std::string>()));
        }
    }
    if (!refreshToken.isEmpty()) {
        const auto refreshClaims = decodeTokenClaims(refreshToken);
        const auto refreshExpires = refreshClaims ? expiryOf(*refreshClaims) : std::nullopt;
        // A refresh token that is present but has no usable expiry rejects the whole session.
        if (!refreshExpires)
            return std::nullopt;
        session.refreshExpiresAt = *refreshExpires;
    }
    return session;
}

std::optional<BackendSession> BackendSession::fromTokens(const QString &token, const QString &refreshToken)
{
    if (token.isEmpty() || refreshToken.isEmpty())
        return std::nullopt;
    return fromServerTokens(token, refreshToken);
}

bool BackendSession::expiresWithin(const QDateTime &now, std::chrono::seconds margin) const
{
    // Strict: with a margin of 120 s, 119 s left counts as expiring and exactly 120 s does not.
    return expiresAt < now.addSecs(margin.count());
}

bool BackendSession::refreshExpired(const QDateTime &now) const
{
    return !refreshExpiresAt.isValid() || refreshExpiresAt < now;
}
