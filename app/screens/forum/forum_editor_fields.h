#pragma once

// The editor's fields and the draft body they are kept as. A report is sent
// as one text, its reason, then ": " and the details when there are any; the
// editor shows it as a chosen reason and a details field.

#include "models/forum/forum_records.h"

#include <QString>
#include <QStringList>

#include <optional>

struct ForumEditorFields {
    QString title;
    // The text, or a report's details.
    QString text;
    // A report's reason; empty for every other draft.
    QString reason;

    // The reasons offered, in order; the last is "Something else".
    static const QStringList &reasons();
    // The fields of a stored body; none leaves them empty. A report text
    // that starts with no offered reason is "Something else" with the whole
    // text as its details.
    static ForumEditorFields of(const std::optional<ForumJson> &body, bool reporting);
    // `initial` with the fields written in, as a draft of `operation`.
    ForumJson body(const ForumJson &initial, const QString &operation) const;
    // A report needs a reason, and details for "Something else".
    bool ready(bool reporting) const;
    // The label of the text field.
    QString textLabel(bool reporting) const;
    bool operator==(const ForumEditorFields &) const = default;
};
