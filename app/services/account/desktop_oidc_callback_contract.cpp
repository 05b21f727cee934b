/*
 * Checks the loopback redirect address and splits a raw callback query into decoded pairs. The
 * functions share no state and report bad input through their return value.
 */
#include "services/account/desktop_oidc_callback_contract.h"

#include <QStringDecoder>

bool validDesktopOidcRedirect(const QUrl &uri)
{
    if (!uri.isValid() || uri.scheme() != QLatin1String("http") || uri.host() != QLatin1String("127.0.0.1"))
        return false;
    if (!uri.userInfo().isEmpty() || uri.path() != QLatin1String("/callback") || uri.hasQuery() || uri.hasFragment())
        return false;
    // port() gives -1 when the address names none, so the lower bound also refuses a missing port.
    const int port = uri.port();
    if (port < 1 || port > 65535)
        return false;
    // QUrl keeps an explicit 80 for http; the normalized form would not.
    if (port == 80)
        return false;
    // Comparing the whole text catches whatever the checks on single parts let through.
    return uri.toString(QUrl::FullyEncoded)
        == QStringLiteral("http://127.0.0.1:%1/callback").arg(port);
}

std::optional<QList<std::pair<QString, QString>>> parseCallbackQuery(const QByteArray &rawQuery)
{
    auto decode = [](QByteArray part) -> std::optional<QString> {
        // Must precede percent-decoding, so an escaped plus survives: "a%2Bb+c" becomes "a+b c".
        part.replace('+', ' ');
        const QByteArray bytes = QByteArray::fromPercentEncoding(part);
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder(bytes);
        if (decoder.hasError())
            return std::nullopt;
        return text;
    };
    QList<std::pair<QString, QString>> params;
    for (const QByteArray &segment : rawQuery.split('&')) {
        if (segment.isEmpty())
            continue;
        // Only the first '=' separates: "a=b=c" gives "a" and "b=c", and "flag" gives an empty
        // value.
        const qsizetype eq = segment.indexOf('=');
        const auto name = decode(eq < 0 ? segment : segment.left(eq));
        const auto value = decode(eq < 0 ? QByteArray() : segment.mid(eq + 1));
        if (!name || !value)
            return std::nullopt;
        params.append({*name, *value});
    }
    return params;
}
