#include "models/forum/forum_records.h"

#include "config/build_config.h"
#include "utils/compact_json.h"

#include <QHash>
#include <QRegularExpression>
#include <QTimeZone>

#include <array>
#include <cstdint>
#include <limits>

namespace {

constexpr qint64 kMaxId = 2147483647;
constexpr qint64 kMaxOffset = 10000;
constexpr int kMaxPageEntries = 20;
constexpr int kMaxScopeCategories = 32;
constexpr int kMaxScopeAvatars = 100;

[[noreturn]] void fail(const char *message) { throw JsonFormatError(std::string(message)); }

// A JSON integer token that fits a signed 64-bit value; 1.0 is not one.
std::optional<qint64> integerOf(const ForumJson &value)
{
    if (!json_util::isInteger(value))
        return std::nullopt;
    return value.get<std::int64_t>();
}

std::optional<qint64> idOf(const ForumJson &value)
{
    const auto v = integerOf(value);
    if (!v || *v < 1 || *v > kMaxId)
        return std::nullopt;
    return v;
}

bool integerEquals(const ForumJson &value, qint64 expected)
{
    const auto v = integerOf(value);
    return v && *v == expected;
}

QString qstr(const ForumJson &stringValue)
{
    return json_util::toQString(stringValue.get_ref<const std::string &>());
}

bool matches(const QRegularExpression &re, const QString &text)
{
    return re.match(text).hasMatch();
}

const QRegularExpression &uuidPattern()
{
    static const QRegularExpression re(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[1-5][0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    return re;
}

const QRegularExpression &avatarPattern()
{
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9][a-z0-9_/-]{0,99}")));
    return re;
}

bool isAvatarRef(const ForumJson &value)
{
    return value.is_string() && matches(avatarPattern(), qstr(value));
}

bool isUuidJson(const ForumJson &value) { return value.is_string() && forumUuid(qstr(value)); }

bool isOneOf(const ForumJson &value, std::initializer_list<std::string_view> choices)
{
    if (!value.is_string())
        return false;
    const auto &s = value.get_ref<const std::string &>();
    for (const auto choice : choices) {
        if (s == choice)
            return true;
    }
    return false;
}

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12).
qint64 daysFromCivil(qint64 y, qint64 m, qint64 d)
{
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

struct OperationFields {
    std::string_view name;
    std::initializer_list<std::string_view> fields;
};

const std::array<OperationFields, 12> &bodyOperations()
{
    static const std::array<OperationFields, 12> table{{
        {"category.read", {"category_id", "offset"}},
        {"topic.read", {"category_id", "topic_id", "offset"}},
        {"post.read", {"category_id", "post_id"}},
        {"topic.create", {"category_id", "title", "content"}},
        {"topic.reply", {"category_id", "topic_id", "content"}},
        {"post.edit", {"category_id", "post_id", "content"}},
        {"post.delete", {"category_id", "post_id"}},
        {"post.report", {"category_id", "post_id", "reason"}},
        {"user.block", {"profile_id"}},
        {"user.unblock", {"profile_id"}},
        {"profile.confirm", {"expected_revision", "changes"}},
        {"profile.update", {"expected_revision", "changes"}},
    }};
    return table;
}

std::optional<qint64> readNextOffset(const ForumJson &value, qint64 offset)
{
    if (value.is_null())
        return std::nullopt;
    const auto next = integerOf(value);
    if (!next || *next <= offset || *next > kMaxOffset)
        fail("Invalid forum page cursor.");
    return next;
}

// The category ids of a scope: 1 to 32 distinct ids; none when anything is off.
std::optional<QList<qint64>> readScopeCategories(const ForumJson &value)
{
    if (!value.is_array() || value.empty() || value.size() > kMaxScopeCategories)
        return std::nullopt;
    QList<qint64> ids;
    for (const auto &entry : value) {
        const auto id = idOf(entry);
        if (!id || ids.contains(*id))
            return std::nullopt;
        ids.append(*id);
    }
    return ids;
}

std::optional<QSet<QString>> readOperations(const ForumJson &value,
                                            std::initializer_list<std::string_view> admitted,
                                            bool requireNonEmpty)
{
    if (!value.is_array() || (requireNonEmpty && value.empty()) || value.size() > admitted.size())
        return std::nullopt;
    QSet<QString> operations;
    for (const auto &entry : value) {
        if (!isOneOf(entry, admitted))
            return std::nullopt;
        const QString name = qstr(entry);
        if (operations.contains(name))
            return std::nullopt;
        operations.insert(name);
    }
    return operations;
}

} // namespace

// ---------------------------------------------------------------------------
// ForumFailure

ForumFailure::ForumFailure(QString code)
    : AppError(forumFailureMessage(code)), m_code(std::move(code))
{
}

QString ForumFailure::toString() const { return userMessage(); }

QString forumFailureMessage(const QString &code)
{
    static const QString accountCheck = QStringLiteral("We need to check your forum account before you can post. Email ")
        + QString::fromUtf8(BuildConfig::supportEmail) + QStringLiteral(" and we will sort it out.");
    static const QHash<QString, QString> texts{
        {QStringLiteral("public_read_disabled"), QStringLiteral("Public discussions are not enabled yet.")},
        {QStringLiteral("public_content_unavailable"),
         QStringLiteral("This discussion is unavailable or no longer public.")},
        {QStringLiteral("public_scope_refused"),
         QStringLiteral("This public forum read is not available in this app.")},
        {QStringLiteral("invalid_public_request"),
         QStringLiteral("This public forum request could not be accepted.")},
        {QStringLiteral("public_rate_limited"),
         QStringLiteral("The public forum request limit was reached. Try again shortly.")},
        {QStringLiteral("public_reader_unavailable"),
         QStringLiteral("Public discussions could not be reached or verified. Try again.")},
        {QStringLiteral("forum_not_activated"), QStringLiteral("The forum is not enabled yet.")},
        {QStringLiteral("authentication_required"), QStringLiteral("Sign in to use the forum.")},
        {QStringLiteral("session_changed"), QStringLiteral("Your account changed. Review this action again.")},
        {QStringLiteral("public_confirmation_required"),
         QStringLiteral("Confirm your public forum profile before posting.")},
        {QStringLiteral("profile_conflict_or_unavailable"),
         QStringLiteral("Your profile changed elsewhere. Reload and review it before saving.")},
        {QStringLiteral("legacy_evidence_required"), accountCheck},
        {QStringLiteral("legacy_association_requires_review"), accountCheck},
        {QStringLiteral("association_unavailable"), accountCheck},
        {QStringLiteral("native_read_refused"), QStringLiteral("That isn't available. It may have been removed.")},
        {QStringLiteral("category_outside_scope"), QStringLiteral("That isn't available here.")},
        {QStringLiteral("operation_outside_scope"), QStringLiteral("That isn't available here.")},
        {QStringLiteral("actor_unavailable"), QStringLiteral("This forum account is unavailable.")},
        {QStringLiteral("forum_rate_limited"),
         QStringLiteral("Too many requests just now. Wait a moment and try again.")},
        {QStringLiteral("local_custody_required"),
         QStringLiteral("Turn on saving drafts on this device before you post.")},
        {QStringLiteral("local_custody_failed"),
         QStringLiteral("Your draft couldn't be saved on this device. Nothing was sent.")},
        {QStringLiteral("invalid_forum_request"), QStringLiteral("Review the form fields before continuing.")},
    };
    const auto it = texts.constFind(code);
    if (it != texts.constEnd())
        return *it;
    return QStringLiteral("The community couldn't be reached. Check your connection and try again.");
}

// ---------------------------------------------------------------------------
// Field checks

void forumExact(const ForumJson &map, std::initializer_list<std::string_view> required,
                std::initializer_list<std::string_view> optional)
{
    strictExactKeys(map, required, optional, "Unexpected forum fields.");
}

QString forumText(const ForumJson &value, std::size_t limitBytes, ForumTextOptions options)
{
    return strictText(value, limitBytes, options, {"Invalid forum text.", "Invalid plain profile text."});
}

bool forumUuid(const QString &value) { return matches(uuidPattern(), value); }

bool forumUuid(const ForumJson &value) { return isUuidJson(value); }

ForumJson copyForumMap(const ForumJson &object)
{
    if (!object.is_object())
        fail("Invalid forum object.");
    std::string text;
    try {
        text = compactJson(object);
    } catch (const JsonFormatError &) {
        fail("Invalid forum object.");
    }
    return ForumJson::parse(text);
}

std::optional<QDateTime> forumTimestamp(const ForumJson &value)
{
    if (!value.is_string())
        return std::nullopt;
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral(
        "([+-]?[0-9]{4,6})-?([0-9]{2})-?([0-9]{2})"
        "(?:[ T]([0-9]{2})(?::?([0-9]{2})(?::?([0-9]{2})(?:[.,]([0-9]+))?)?)?"
        "( ?[zZ]| ?([-+])([0-9]{2})(?::?([0-9]{2}))?)?)?")));
    const auto m = re.match(qstr(value));
    if (!m.hasMatch())
        return std::nullopt;
    const auto num = [&m](int group) -> qint64 {
        const QString s = m.captured(group);
        return s.isEmpty() ? 0 : s.toLongLong();
    };
    const qint64 year = num(1);
    const qint64 month = num(2);
    const qint64 day = num(3);
    const qint64 hour = num(4);
    const qint64 minute = num(5);
    const qint64 second = num(6);
    const QString fraction = m.captured(7);
    qint64 micros = 0;
    for (int i = 0; i < 6; ++i)
        micros = micros * 10 + (i < fraction.size() ? fraction.at(i).digitValue() : 0);

    // Out-of-range fields roll over into the next unit (month 13 is January
    // of the next year), as the date parser of the platform does.
    const qint64 monthIndex = year * 12 + (month - 1);
    const qint64 y = floorDiv(monthIndex, 12);
    const qint64 mo = monthIndex - y * 12 + 1;
    const qint64 days = daysFromCivil(y, mo, 1) + (day - 1);
    qint64 ms = (((days * 24 + hour) * 60 + minute) * 60 + second) * 1000 + micros / 1000;

    // The platform's time range: 100,000,000 days either side of the epoch.
    constexpr qint64 kMaxMs = 8640000000000000LL;
    const bool hasZone = m.capturedLength(8) > 0;
    if (hasZone) {
        if (!m.captured(9).isEmpty()) {
            const qint64 offsetMinutes = num(10) * 60 + num(11);
            ms -= (m.captured(9) == QLatin1String("-") ? -offsetMinutes : offsetMinutes) * 60000;
        }
        if (ms > kMaxMs || ms < -kMaxMs)
            return std::nullopt;
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    }
    if (ms > kMaxMs || ms < -kMaxMs)
        return std::nullopt;
    // Local wall-clock time: read the rolled-over fields back and place them
    // in the local zone.
    const QDateTime wall = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    const QDateTime local(wall.date(), wall.time(), Qt::LocalTime);
    if (!local.isValid())
        return std::nullopt;
    return local.toUTC();
}

void validateForumBody(const QString &operation, const ForumJson &body, ForumBodyOptions options)
{
    const std::string op = operation.toStdString();
    const OperationFields *entry = nullptr;
    for (const auto &candidate : bodyOperations()) {
        if (candidate.name == op)
            entry = &candidate;
    }
    if (!entry)
        fail("Unsupported forum operation.");
    if (!body.is_object())
        fail("Invalid forum object.");
    forumExact(body, entry->fields);

    for (const char *key : {"category_id", "topic_id", "post_id"}) {
        if (body.contains(key) && !idOf(body.at(key)))
            fail("Invalid forum destination.");
    }
    if (body.contains("category_id") && options.scope
        && !options.scope->categoryIds().contains(*idOf(body.at("category_id"))))
        fail("Category is not admitted.");
    if (body.contains("offset")) {
        const auto offset = integerOf(body.at("offset"));
        if (!offset || *offset < 0 || *offset > kMaxOffset)
            fail("Invalid page.");
    }
    if (body.contains("profile_id") && !isUuidJson(body.at("profile_id")))
        fail("Invalid public profile.");
    const bool draft = options.draft;
    if (body.contains("title"))
        forumText(body.at("title"), 512, {.allowEmpty = draft, .plain = !draft});
    if (body.contains("content"))
        forumText(body.at("content"), 16384, {.allowEmpty = draft});
    if (body.contains("reason"))
        forumText(body.at("reason"), 2048, {.allowEmpty = draft});

    if (body.contains("changes")) {
        if (!isUuidJson(body.at("expected_revision")))
            fail("Profile revision is missing.");
        const ForumJson &changes = body.at("changes");
        if (!changes.is_object())
            fail("Invalid forum object.");
        forumExact(changes, {}, {"display_name", "tagline", "avatar_ref", "visibility"});
        if (changes.empty())
            fail("No profile changes.");
        if (changes.contains("display_name"))
            forumText(changes.at("display_name"), 160, {.allowEmpty = draft, .plain = !draft});
        if (changes.contains("tagline"))
            forumText(changes.at("tagline"), 512, {.allowEmpty = true, .plain = !draft});
        if (changes.contains("avatar_ref") && !changes.at("avatar_ref").is_null()) {
            const ForumJson &avatar = changes.at("avatar_ref");
            const bool approved = options.scope
                ? avatar.is_string() && options.scope->avatarRefs().contains(qstr(avatar))
                : avatar.is_string();
            if (!approved)
                fail("Unapproved avatar.");
        }
        if (changes.contains("visibility") && !isOneOf(changes.at("visibility"), {"public", "withheld"}))
            fail("Invalid visibility.");
        if (op == "profile.confirm"
            && !(changes.contains("visibility") && changes.at("visibility") == "public"))
            fail("Public confirmation is required.");
    }
}

// ---------------------------------------------------------------------------
// ForumScope

ForumScope ForumScope::parse(const ForumJson &value)
{
    if (!value.is_object())
        fail("Invalid forum object.");
    forumExact(value, {"category_ids", "avatar_refs", "operations"});
    auto categories = readScopeCategories(value.at("category_ids"));
    if (!categories)
        fail("Invalid reviewed forum scope.");

    const ForumJson &avatars = value.at("avatar_refs");
    if (!avatars.is_array() || avatars.size() > kMaxScopeAvatars)
        fail("Invalid reviewed forum scope.");
    QStringList refs;
    for (const auto &entry : avatars) {
        if (!isAvatarRef(entry) || refs.contains(qstr(entry)))
            fail("Invalid reviewed forum scope.");
        refs.append(qstr(entry));
    }
    auto operations = readOperations(value.at("operations"),
                                     {"profile.read", "category.read", "topic.read", "post.read",
                                      "profile.confirm", "profile.update", "topic.create", "topic.reply",
                                      "post.edit", "post.delete", "post.report", "user.block",
                                      "user.unblock"},
                                     false);
    if (!operations)
        fail("Invalid reviewed forum scope.");

    ForumScope scope;
    scope.m_categoryIds = std::move(*categories);
    scope.m_avatarRefs = std::move(refs);
    scope.m_operations = std::move(*operations);
    return scope;
}

ForumScope ForumScope::publicScope(const ForumJson &value)
{
    if (!value.is_object())
        fail("Invalid forum object.");
    forumExact(value, {"category_ids", "operations"});
    auto categories = readScopeCategories(value.at("category_ids"));
    if (!categories)
        fail("Invalid reviewed public forum scope.");
    auto operations =
        readOperations(value.at("operations"), {"scope.read", "category.read", "topic.read", "post.read"}, true);
    if (!operations)
        fail("Invalid reviewed public forum scope.");
    ForumScope scope;
    scope.m_categoryIds = std::move(*categories);
    scope.m_operations = std::move(*operations);
    return scope;
}

// ---------------------------------------------------------------------------
// ForumProfile

ForumProfile ForumProfile::parse(const ForumJson &value, ForumProfileOptions options)
{
    if (!value.is_object())
        fail("Invalid forum object.");
    ForumProfile profile;
    if (options.author && value.size() == 1 && value.contains("availability")
        && value.at("availability") == "unavailable") {
        profile.m_availability = QStringLiteral("unavailable");
        return profile;
    }
    if (options.allowAssertions)
        forumExact(value, {"profile_id", "revision", "availability", "visibility", "updated_at"},
                   {"fields", "assertions"});
    else
        forumExact(value, {"profile_id", "revision", "availability", "visibility", "updated_at"}, {"fields"});

    const ForumJson &availability = value.at("availability");
    const ForumJson &visibility = value.at("visibility");
    if (!isUuidJson(value.at("profile_id")) || !isUuidJson(value.at("revision"))
        || !forumTimestamp(value.at("updated_at"))
        || !isOneOf(availability, {"available", "withheld", "suspended", "deleted", "unavailable"})
        || !isOneOf(visibility, {"public", "withheld"}))
        fail("Invalid forum profile.");

    profile.m_availability = qstr(availability);
    profile.m_profileId = qstr(value.at("profile_id"));
    profile.m_revision = qstr(value.at("revision"));
    profile.m_visibility = qstr(visibility);

    if (availability == "available") {
        if (visibility != "public")
            fail("Public profile is not visible.");
        if (!value.contains("fields") || !value.at("fields").is_object())
            fail("Invalid forum object.");
        const ForumJson &fields = value.at("fields");
        forumExact(fields, {}, {"display_name", "tagline", "avatar_ref"});
        if (fields.contains("display_name"))
            profile.m_displayName = forumText(fields.at("display_name"), 160, {.plain = true});
        if (fields.contains("tagline"))
            profile.m_tagline = forumText(fields.at("tagline"), 512, {.allowEmpty = true, .plain = true});
        if (fields.contains("avatar_ref") && !fields.at("avatar_ref").is_null()) {
            if (!isAvatarRef(fields.at("avatar_ref")))
                fail("Invalid opaque avatar reference.");
            profile.m_avatarRef = qstr(fields.at("avatar_ref"));
        }
    } else if (value.contains("fields") || value.contains("assertions")) {
        fail("Withheld profile leaked fields.");
    }
    return profile;
}

bool ForumProfile::isPublic() const
{
    return m_availability == QLatin1String("available") && m_visibility == QStringLiteral("public");
}

QString ForumProfile::authorLabel() const
{
    if (isPublic() && m_displayName)
        return *m_displayName;
    return QStringLiteral("Author unavailable");
}

// ---------------------------------------------------------------------------
// ForumPost and pages

ForumPost ForumPost::parse(const ForumJson &value, const ForumScope &scope, qint64 categoryId,
                           ForumPostExpect expect)
{
    if (!value.is_object())
        fail("Invalid forum object.");
    forumExact(value, {"post_id", "topic_id", "category_id", "content_html", "created_at", "author"});
    const auto postId = idOf(value.at("post_id"));
    const auto topicId = idOf(value.at("topic_id"));
    const auto createdAt = forumTimestamp(value.at("created_at"));
    if (!postId || !topicId || !integerEquals(value.at("category_id"), categoryId)
        || !scope.categoryIds().contains(categoryId) || (expect.topic && *topicId != *expect.topic)
        || (expect.post && *postId != *expect.post) || !createdAt)
        fail("Invalid forum post.");
    QString content = forumText(value.at("content_html"), 65536, {.allowEmpty = true});
    ForumPost post(ForumProfile::parse(value.at("author"), {.author = true}));
    post.m_postId = *postId;
    post.m_topicId = *topicId;
    post.m_categoryId = categoryId;
    post.m_contentHtml = std::move(content);
    post.m_createdAt = *createdAt;
    return post;
}

ForumTopicPage ForumTopicPage::parse(const ForumJson &value, const ForumScope &scope, qint64 categoryId,
                                     qint64 topicId, qint64 offset)
{
    if (!value.is_object())
        fail("Invalid forum object.");
    forumExact(value, {"topic_id", "category_id", "title", "posts", "next_offset"});
    const ForumJson &posts = value.at("posts");
    if (!integerEquals(value.at("topic_id"), topicId) || !integerEquals(value.at("category_id"), categoryId)
        || !posts.is_array() || posts.size() > kMaxPageEntries)
        fail("Invalid topic page.");
    ForumTopicPage page;
    QSet<qint64> seen;
    for (const auto &entry : posts) {
        ForumPost post = ForumPost::parse(entry, scope, categoryId, {.topic = topicId});
        if (seen.contains(post.postId()))
            fail("Duplicate post.");
        seen.insert(post.postId());
        page.m_posts.append(std::move(post));
    }
    page._title = forumText(value.at("title"), 512);
    page.m_nextOffset = readNextOffset(value.at("next_offset"), offset);
    page.m_topicId = topicId;
    page.m_categoryId = categoryId;
    return page;
}

ForumCategoryPage ForumCategoryPage::parse(const ForumJson &value, const ForumScope &scope, qint64 categoryId,
                                           qint64 offset)
{
    if (!value.is_object())
        fail("Invalid forum object.");
    forumExact(value, {"category_id", "name", "topics", "next_offset"});
    const ForumJson &topics = value.at("topics");
    if (!integerEquals(value.at("category_id"), categoryId) || !scope.categoryIds().contains(categoryId)
        || !topics.is_array() || topics.size() > kMaxPageEntries)
        fail("Invalid category page.");
    ForumCategoryPage page;
    QSet<qint64> seen;
    for (const auto &entry : topics) {
        if (!entry.is_object())
            fail("Invalid forum object.");
        forumExact(entry, {"topic_id", "category_id", "title", "author"});
        const auto topicId = idOf(entry.at("topic_id"));
        if (!topicId || seen.contains(*topicId) || !integerEquals(entry.at("category_id"), categoryId))
            fail("Invalid topic summary.");
        seen.insert(*topicId);
        QString title = forumText(entry.at("title"), 512);
        ForumProfile author = ForumProfile::parse(entry.at("author"), {.author = true});
        page.m_topics.append(ForumTopicSummary(*topicId, std::move(title), std::move(author)));
    }
    page.m_name = forumText(value.at("name"), 512);
    page.m_nextOffset = readNextOffset(value.at("next_offset"), offset);
    page.m_categoryId = categoryId;
    return page;
}
