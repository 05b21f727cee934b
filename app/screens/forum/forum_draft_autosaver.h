#pragma once

// A forum draft kept written while it is edited: every change starts a save
// of its own, and the draft counts as unsaved until the save of the latest
// change is through and the draft is kept on this device. The screen says
// how its draft is written and whether a written draft is still unsaved.

#include "utils/completion.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class ForumDraftAutosaver : public QObject {
    Q_OBJECT
public:
    struct Draft {
        // Starts writing the draft as it stands; none when there is nothing
        // to write to. A failure, thrown here or by the task, fails the save.
        std::function<std::optional<QCoro::Task<>>()> write;
        // Once the latest change is written: whether it is still unsaved.
        std::function<bool()> unsavedOnceWritten;
        // Shown when a write fails.
        QString failureText;
        // Names a change's save in a failure's debug line.
        const char *saveName = "forum draft";
    };

    explicit ForumDraftAutosaver(Draft draft, bool unsaved, QObject *parent = nullptr);

    bool unsaved() const { return m_unsaved; }
    void setUnsaved(bool unsaved) { m_unsaved = unsaved; }
    QString error() const { return m_error; }
    void setError(const QString &text);

    // The draft changed: it is unsaved, and a save of its own starts.
    void changed();
    // The draft was put back from elsewhere: saves started before tell
    // nothing more about it.
    void replaced(bool unsaved);
    // Writes the draft as it stands now; false when it could not.
    QCoro::Task<bool> save();
    // The save started by the latest change; true when there was none.
    QCoro::Task<bool> lastSave() const;
    // Waits for the latest change's save, then writes the draft again.
    QCoro::Task<bool> saveNow();

signals:
    void errorChanged();
    // A write went through: what the screen shows of the draft may have moved.
    void written();

private:
    Draft m_draft;
    bool m_unsaved;
    qint64 m_revision = 0;
    QString m_error;
    Completion<bool> m_lastSave;
};
