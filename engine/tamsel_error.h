#pragma once

#include <QString>

#include <stdexcept>
#include <string>

// The base of every error that can reach a person: it carries the text a
// screen or a debug line shows. what() is the same text in UTF-8, so handlers
// written against std::exception keep working. It lives in the embedding
// layer so that channel failures share it with the application's errors;
// the application includes it as "utils/app_error.h".
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString &userMessage);
    // For texts built as bytes: what() keeps them exactly as given.
    explicit AppError(const std::string &userMessage);
    explicit AppError(const char *userMessage);

    QString userMessage() const { return m_userMessage; }

private:
    QString m_userMessage;
};
