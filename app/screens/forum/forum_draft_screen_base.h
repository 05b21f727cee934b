#pragma once

// A forum screen that edits one draft of the controller and keeps it written
// on every change: the editor and the profile form.

#include "screens/forum/forum_draft_autosaver.h"
#include "screens/forum/forum_screen_base.h"

#include <optional>

class ForumDraftScreenBase : public ForumScreenBase {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the base of the forum screens that edit a draft")
    Q_PROPERTY(QString saveError READ saveError NOTIFY saveErrorChanged)
public:
    QString saveError() const { return m_autosave.error(); }
    bool unsaved() const { return m_autosave.unsaved(); }
    // For tests: the save started by the latest change.
    QCoro::Task<bool> lastSave() const { return m_autosave.lastSave(); }

signals:
    void saveErrorChanged();

protected:
    // `failureText` shows when a write fails; `saveName` names a change's
    // save in a failure's debug line.
    ForumDraftScreenBase(const QString &failureText, const char *saveName, bool unsaved, QObject *parent);

    // Starts writing the draft as it stands; none when there is nothing to write to.
    virtual std::optional<QCoro::Task<>> writeDraft() = 0;
    // Once the latest change is written: whether the draft is still unsaved.
    virtual bool unsavedOnceWritten() const = 0;
    ForumDraftAutosaver &autosave() { return m_autosave; }

private:
    ForumDraftAutosaver m_autosave;
};
