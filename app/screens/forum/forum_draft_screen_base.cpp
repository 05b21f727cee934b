/*
 * Connects a forum draft screen to its autosaver: writing and the unsaved check go to the
 * subclass's virtual methods, a changed error text is passed on as saveErrorChanged, and each
 * completed write calls update().
 */
#include "screens/forum/forum_draft_screen_base.h"

ForumDraftScreenBase::ForumDraftScreenBase(const QString &failureText, const char *saveName, bool unsaved,
                                           QObject *parent)
    : ForumScreenBase(parent),
      m_autosave({.write = [this] { return writeDraft(); },
                  .unsavedOnceWritten = [this] { return unsavedOnceWritten(); },
                  .failureText = failureText,
                  .saveName = saveName},
                 unsaved)
{
    connect(&m_autosave, &ForumDraftAutosaver::errorChanged, this, &ForumDraftScreenBase::saveErrorChanged);
    connect(&m_autosave, &ForumDraftAutosaver::written, this, [this] { update(); });
}
