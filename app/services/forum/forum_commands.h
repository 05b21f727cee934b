#pragma once

// The forum's receipts of commands: what the signed-in channel answers when
// a command is sent or its receipt is asked for, read strictly, and the
// request ids that name each command.

#include "models/forum/forum_records.h"

#include <QString>

#include <optional>

class RandomSource;

// What deleting one of the user's posts removes from view.
enum class ForumDeletion { discussion, firstPost, reply };

class ForumReceipt {
public:
    // Given the receipt object and the stored request's id, operation and
    // body; throws JsonFormatError.
    static ForumReceipt parse(const ForumJson &value, const QString &requestId, const QString &operation,
                              const ForumJson &body);

    // "pending", "unknown", "completed" or "rejected".
    const QString &state() const { return m_state; }
    // None for "pending" and "unknown".
    const std::optional<ForumJson> &result() const { return m_result; }
    bool terminal() const
    {
        return m_state == QLatin1String("completed") || m_state == QLatin1String("rejected");
    }

private:
    ForumReceipt(QString state, std::optional<ForumJson> result)
        : m_state(std::move(state)), m_result(std::move(result))
    {
    }
    QString m_state;
    std::optional<ForumJson> m_result;
};

// A new request id: a version 4 UUID in lower case from the secure source.
QString forumRequestId(RandomSource &random);

// The notice of a completed command: by the new profile for a profile
// operation, otherwise by the result's "disposition".
QString forumCompletedNotice(const QString &operation, const ForumJson &result);
