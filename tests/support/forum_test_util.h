#pragma once

#include "models/forum/forum_records.h"

#include <QString>

#include <exception>

// The code of the ForumFailure an operation ended with, "ok" when it did not
// fail, or the text of any other failure in brackets.
inline QString forumCodeOf(const std::exception_ptr &error)
{
    if (!error)
        return QStringLiteral("ok");
    try {
        std::rethrow_exception(error);
    } catch (const ForumFailure &failure) {
        return failure.code();
    } catch (const std::exception &other) {
        return QStringLiteral("[%1]").arg(QString::fromUtf8(other.what()));
    } catch (...) {
    }
    return QStringLiteral("[unknown]");
}

inline ForumJson forumJson(const char *text)
{
    return ForumJson::parse(text);
}
