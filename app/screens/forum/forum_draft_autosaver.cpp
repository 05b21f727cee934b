/*
 * Writes a draft on every change and tracks whether its latest state is still unsaved. changed()
 * and replaced() raise a shared revision; save() notes it before writing and updates the unsaved
 * flag only if it is still the same afterwards.
 */
#include "screens/forum/forum_draft_autosaver.h"

#include "utils/guarded_start.h"

#include <QPointer>

ForumDraftAutosaver::ForumDraftAutosaver(Draft draft, bool unsaved, QObject *parent)
    : QObject(parent), m_draft(std::move(draft)), m_unsaved(unsaved)
{
    m_lastSave.setValue(true);
}

void ForumDraftAutosaver::setError(const QString &text)
{
    if (m_error == text)
        return;
    m_error = text;
    emit errorChanged();
}

void ForumDraftAutosaver::changed()
{
    ++m_revision;
    m_unsaved = true;
    Completion<bool> done;
    // The lambda fills this same completion, so lastSave() can wait for this save until the next
    // change puts another in its place.
    m_lastSave = done;
    QPointer<ForumDraftAutosaver> self(this);
    startGuarded(m_draft.saveName, [self, done]() mutable -> QCoro::Task<> {
        if (!self) {
            done.setValue(false);
            co_return;
        }
        done.setValue(co_await self->save());
    });
}

void ForumDraftAutosaver::replaced(bool unsaved)
{
    ++m_revision;
    m_unsaved = unsaved;
}

QCoro::Task<bool> ForumDraftAutosaver::save()
{
    QPointer<ForumDraftAutosaver> self(this);
    const qint64 revision = m_revision;
    try {
        std::optional<QCoro::Task<>> writing = m_draft.write();
        if (!writing)
            co_return false;
        co_await std::move(*writing);
    } catch (...) {
        if (self)
            self->setError(self->m_draft.failureText);
        co_return false;
    }
    if (self) {
        self->setError(QString());
        // A save begun at revision 4 that ends at revision 5 leaves the flag alone, because it
        // does not cover the newer draft.
        if (revision == self->m_revision)
            self->m_unsaved = self->m_draft.unsavedOnceWritten();
        emit self->written();
    }
    co_return true;
}

QCoro::Task<bool> ForumDraftAutosaver::lastSave() const
{
    const Completion<bool> last = m_lastSave;
    try {
        co_return co_await last.wait();
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<bool> ForumDraftAutosaver::saveNow()
{
    QPointer<ForumDraftAutosaver> self(this);
    // The result is ignored, since the draft is written again anyway.
    co_await lastSave();
    if (!self)
        co_return false;
    co_return co_await save();
}
