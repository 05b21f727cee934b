/*
 * Translates between the editor's title, text and reason and the JSON body a draft is stored as.
 * of() reads a body and body() writes one; for a report both use the form "reason: details", so an
 * offered reason with trimmed details comes back unchanged.
 */
#include "screens/forum/forum_editor_fields.h"

namespace {

const QString kSomethingElse = QStringLiteral("Something else");

QString textOf(const ForumJson &body, const char *key)
{
    if (!body.is_object() || !body.contains(key) || !body.at(key).is_string())
        return {};
    return QString::fromStdString(body.at(key).get<std::string>());
}

bool holds(const ForumJson &body, const char *key)
{
    return body.is_object() && body.contains(key) && !body.at(key).is_null();
}

} // namespace

const QStringList &ForumEditorFields::reasons()
{
    static const QStringList reasons{
        QStringLiteral("Spam or advertising"),       QStringLiteral("Harassment or hate"),
        QStringLiteral("False or unsafe health claims"), QStringLiteral("Sexual or violent content"),
        QStringLiteral("Off-topic"),                 kSomethingElse,
    };
    return reasons;
}

ForumEditorFields ForumEditorFields::of(const std::optional<ForumJson> &body, bool reporting)
{
    ForumEditorFields fields;
    if (!body)
        return fields;
    fields.title = textOf(*body, "title");
    // A "content" that is present and not null wins over "reason", even when it is no string and
    // so reads as empty.
    if (holds(*body, "content"))
        fields.text = textOf(*body, "content");
    else if (holds(*body, "reason"))
        fields.text = textOf(*body, "reason");
    if (!reporting || fields.text.isEmpty())
        return fields;
    for (const QString &reason : reasons()) {
        if (fields.text == reason || fields.text.startsWith(reason + QStringLiteral(": "))) {
            fields.reason = reason;
            // The 2 skips ": ". "Off-topic: old thread" is cut at 9 + 2 = 11, leaving "old
            // thread"; for "Off-topic" alone the cut lies past the end and gives an empty text.
            fields.text = fields.text.mid(reason.size() + 2);
            return fields;
        }
    }
    fields.reason = kSomethingElse;
    return fields;
}

ForumJson ForumEditorFields::body(const ForumJson &initial, const QString &operation) const
{
    // Starts from the given body, so that keys the editor has no field for are kept.
    ForumJson body = copyForumMap(initial);
    if (operation == QLatin1String("topic.create"))
        body["title"] = title.toStdString();
    if (operation != QLatin1String("post.report")) {
        body["content"] = text.toStdString();
        return body;
    }
    const QString details = text.trimmed();
    // Blank details send the reason alone, without a trailing ": ".
    const QString sent = reason.isEmpty() ? text : details.isEmpty() ? reason : reason + QStringLiteral(": ") + details;
    body["reason"] = sent.toStdString();
    return body;
}

bool ForumEditorFields::ready(bool reporting) const
{
    return !reporting || (!reason.isEmpty() && (reason != kSomethingElse || !text.trimmed().isEmpty()));
}

QString ForumEditorFields::textLabel(bool reporting) const
{
    if (!reporting)
        return QStringLiteral("Your text");
    return reason == kSomethingElse ? QStringLiteral("Details") : QStringLiteral("Details (optional)");
}
