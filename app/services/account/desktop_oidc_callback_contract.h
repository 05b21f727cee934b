#pragma once

#include "utils/app_error.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

// The one failure type of the loopback sign-in step.
class DesktopOidcCallbackException : public AppError {
public:
    explicit DesktopOidcCallbackException(const QString &message) : AppError(message) {}
    QString message() const { return userMessage(); }
};

// True for exactly "http://127.0.0.1:<port>/callback" with an explicit port
// other than 80 (the normalized form would drop it).
bool validDesktopOidcRedirect(const QUrl &uri);

// The parameters of a raw query ("a=1&b=2"), in order, percent-decoded as a
// form ('+' is a space). Empty segments are skipped. None when a name or
// value is not valid UTF-8 after decoding.
std::optional<QList<std::pair<QString, QString>>> parseCallbackQuery(const QByteArray &rawQuery);
