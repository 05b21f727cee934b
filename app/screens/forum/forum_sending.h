#pragma once

// What the editor and the profile ask before they send a draft, and what the
// editor reads again once the forum has taken it.

#include "models/forum/forum_records.h"

#include <QString>

class ForumController;

struct ForumSendQuestion {
    QString title;
    QString message;
    QString confirmLabel;
};

// The confirmation for sending a draft of `operation`; a draft started with
// another account says so first.
ForumSendQuestion forumSendQuestion(const QString &operation, bool fromOtherAccount);

// The confirmation for sending the profile draft.
ForumSendQuestion forumProfileSendQuestion(bool makePublic, bool fromOtherAccount);

// After a completed send: reads again the discussion or category it changed.
// `initialBody` is the body the editor was opened with.
void forumRereadAfterSend(ForumController *forum, const QString &operation, const ForumJson &initialBody);
