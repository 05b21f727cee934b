#pragma once

// Forum records as the two forum channels deliver them, the strict field
// checks every answer, draft and request body passes, and the forum failure
// type. Nothing here repairs or defaults a value: the first field out of
// place rejects the whole record with one fixed message.

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "utils/app_error.h"
#include "utils/json_util.h"
#include "utils/strict_fields.h"

// Forum requests keep their member order; answers read as Json convert.
using ForumJson = OrderedJson;

// An error code of a forum operation; its user text is the code's message
// (forumFailureMessage).
class ForumFailure : public AppError {
public:
    explicit ForumFailure(QString code);

    const QString &code() const { return m_code; }
    QString toString() const;

private:
    QString m_code;
};

QString forumFailureMessage(const QString &code);

// The strict field checks of utils/strict_fields.h with the forum's refusals:
// "Unexpected forum fields.", "Invalid forum text." and, for a text that is
// only not plain, "Invalid plain profile text.".
void forumExact(const ForumJson &map, std::initializer_list<std::string_view> required,
                std::initializer_list<std::string_view> optional = {});

using ForumTextOptions = StrictTextOptions;
// Returns the text unchanged (as a QString) or throws JsonFormatError.
QString forumText(const ForumJson &value, std::size_t limitBytes, ForumTextOptions options = {});

bool forumUuid(const ForumJson &value);
bool forumUuid(const QString &value);

// A deep copy made through the JSON text, so nothing is shared with the source.
ForumJson copyForumMap(const ForumJson &object);

class ForumScope;

struct ForumBodyOptions {
    bool draft = false;
    const ForumScope *scope = nullptr;
};
void validateForumBody(const QString &operation, const ForumJson &body, ForumBodyOptions options = {});

// Parses a timestamp text; none when the value is not one. The result is UTC.
std::optional<QDateTime> forumTimestamp(const ForumJson &value);

class ForumScope {
public:
    static ForumScope parse(const ForumJson &value);
    // The public channel's scope ("public" is a keyword here).
    static ForumScope publicScope(const ForumJson &value);

    const QList<qint64> &categoryIds() const { return m_categoryIds; }
    const QStringList &avatarRefs() const { return m_avatarRefs; }
    const QSet<QString> &operations() const { return m_operations; }
    bool allows(const QString &operation) const { return m_operations.contains(operation); }

private:
    ForumScope() = default;
    QList<qint64> m_categoryIds;
    QStringList m_avatarRefs;
    QSet<QString> m_operations;
};

struct ForumProfileOptions {
    bool allowAssertions = true;
    bool author = false;
};

class ForumProfile {
public:
    static ForumProfile parse(const ForumJson &value, ForumProfileOptions options = {});

    const QString &availability() const { return m_availability; }
    const std::optional<QString> &profileId() const { return m_profileId; }
    const std::optional<QString> &revision() const { return m_revision; }
    const std::optional<QString> &visibility() const { return m_visibility; }
    const std::optional<QString> &displayName() const { return m_displayName; }
    const std::optional<QString> &tagline() const { return m_tagline; }
    const std::optional<QString> &avatarRef() const { return m_avatarRef; }

    bool isPublic() const;
    QString authorLabel() const;

private:
    ForumProfile() = default;
    QString m_availability;
    std::optional<QString> m_profileId;
    std::optional<QString> m_revision;
    std::optional<QString> m_visibility;
    std::optional<QString> m_displayName;
    std::optional<QString> m_tagline;
    std::optional<QString> m_avatarRef;
};

struct ForumPostExpect {
    std::optional<qint64> post = std::nullopt;
    std::optional<qint64> topic = std::nullopt;
};

class ForumPost {
public:
    static ForumPost parse(const ForumJson &value, const ForumScope &scope, qint64 categoryId,
                           ForumPostExpect expect = {});

    qint64 postId() const { return m_postId; }
    qint64 topicId() const { return m_topicId; }
    qint64 categoryId() const { return m_categoryId; }
    const QString &contentHtml() const { return m_contentHtml; }
    const QDateTime &createdAt() const { return m_createdAt; }
    const ForumProfile &author() const { return _author; }

private:
    ForumPost(ForumProfile author) : _author(std::move(author)) {}
    qint64 m_postId = 0;
    qint64 m_topicId = 0;
    qint64 m_categoryId = 0;
    QString m_contentHtml;
    QDateTime m_createdAt;
    ForumProfile _author;
};

class ForumTopicPage {
public:
    static ForumTopicPage parse(const ForumJson &value, const ForumScope &scope, qint64 categoryId,
                                qint64 topicId, qint64 offset);

    qint64 topicId() const { return m_topicId; }
    qint64 categoryId() const { return m_categoryId; }
    const QString &title() const { return _title; }
    const QList<ForumPost> &posts() const { return m_posts; }
    std::optional<qint64> nextOffset() const { return m_nextOffset; }

private:
    ForumTopicPage() = default;
    qint64 m_topicId = 0;
    qint64 m_categoryId = 0;
    QString _title;
    QList<ForumPost> m_posts;
    std::optional<qint64> m_nextOffset;
};

class ForumTopicSummary {
public:
    qint64 topicId() const { return m_topicId; }
    const QString &title() const { return _title; }
    const ForumProfile &author() const { return _author; }

private:
    friend class ForumCategoryPage;
    ForumTopicSummary(qint64 topicId, QString title, ForumProfile author)
        : m_topicId(topicId), _title(std::move(title)), _author(std::move(author)) {}
    qint64 m_topicId;
    QString _title;
    ForumProfile _author;
};

class ForumCategoryPage {
public:
    static ForumCategoryPage parse(const ForumJson &value, const ForumScope &scope, qint64 categoryId,
                                   qint64 offset);

    qint64 categoryId() const { return m_categoryId; }
    const QString &name() const { return m_name; }
    const QList<ForumTopicSummary> &topics() const { return m_topics; }
    std::optional<qint64> nextOffset() const { return m_nextOffset; }

private:
    ForumCategoryPage() = default;
    qint64 m_categoryId = 0;
    QString m_name;
    QList<ForumTopicSummary> m_topics;
    std::optional<qint64> m_nextOffset;
};
