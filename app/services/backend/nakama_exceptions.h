#pragma once

#include "utils/app_error.h"

#include <QString>

// Failures of the game-server session. Each carries the text a screen shows.
class NakamaException : public AppError {
public:
    explicit NakamaException(const QString &message) : AppError(message) {}
    QString message() const { return userMessage(); }
};

// The account or its session changed while an operation ran; its result was
// dropped.
class NakamaSessionChangedException : public NakamaException {
public:
    NakamaSessionChangedException()
        : NakamaException(QStringLiteral("The account changed before this operation completed.")) {}
};

// A stored signed-in session can no longer be refreshed. It is never replaced
// by a guest session in silence.
class NakamaSessionExpiredException : public NakamaException {
public:
    NakamaSessionExpiredException()
        : NakamaException(QStringLiteral("Your sign-in expired. Please sign in again on this device.")) {}
};

// A build setting or the device storage is unusable, or a sign-out is
// unfinished.
class NakamaConfigurationException : public NakamaException {
public:
    using NakamaException::NakamaException;
};

// The server or the identity provider answered with something unusable.
class NakamaProtocolException : public NakamaException {
public:
    using NakamaException::NakamaException;
};
