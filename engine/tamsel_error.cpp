#include "tamsel_error.h"

AppError::AppError(const QString &userMessage)
    : std::runtime_error(userMessage.toStdString()), m_userMessage(userMessage)
{
}

AppError::AppError(const std::string &userMessage)
    : std::runtime_error(userMessage), m_userMessage(QString::fromStdString(userMessage))
{
}

AppError::AppError(const char *userMessage) : AppError(std::string(userMessage)) {}
