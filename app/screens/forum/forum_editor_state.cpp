/*
 * Runs the forum editor on one stored draft, from opening to sending or leaving. start() fills the
 * fields from the stored draft or the initial body; edits go through edited(), which has the
 * autosaver call writeDraft(), and update() works out what is locked and sendable. submit() saves,
 * prepares a command from the draft, asks and sends, while leave() closes only when the draft is
 * kept or discarded. The coroutines hold a QPointer to the screen, because it can be destroyed
 * while they wait.
 */
#include "screens/forum/forum_editor_state.h"

#include "screens/forum/forum_editor_fields.h"
#include "screens/forum/forum_sending.h"
#include "screens/forum/forum_views.h"
#include "services/forum/forum_controller.h"
#include "utils/guarded_start.h"

ForumEditorState::ForumEditorState(QObject *parent)
    : ForumDraftScreenBase(QStringLiteral("The latest text could not be saved. Check text limits, device storage and "
                                          "whether another window changed the saved data. Keep this page open."),
                           "forum draft", true, parent)
{
}

ForumEditorState::~ForumEditorState()
{
    // An empty choice is neither "save" nor "discard", so a leavePrivate() still waiting ends
    // without touching the draft.
    m_keepChoice.setValue(QString());
}

QString ForumEditorState::pageTitle() const
{
    return forumActionLabel(m_operation);
}

void ForumEditorState::start()
{
    if (m_started || !controller())
        return;
    m_started = true;
    try {
        m_initialBody = ForumJson::parse(m_initialBodyText.toStdString());
    } catch (...) {
        m_initialBody = ForumJson::object();
    }
    ForumController *forum = controller();
    // Noted before update() runs, which would otherwise take a differing generation for a reload
    // and replace the initial body with empty fields when no draft is stored.
    m_seenGeneration = forum->localGeneration();
    const std::optional<ForumDraft> draft = draftOf(m_draftKey);
    load(draft ? draft->body() : copyForumMap(m_initialBody));
    update();
    // Opening writes (or rewrites) the draft even when nothing is typed.
    QPointer<ForumEditorState> self(this);
    startGuarded("forum draft", [self]() -> QCoro::Task<> {
        if (self)
            co_await self->autosave().save();
    });
}

void ForumEditorState::load(const std::optional<ForumJson> &body)
{
    m_fields = ForumEditorFields::of(body, reporting());
    emit fieldsChanged();
}

void ForumEditorState::editTitle(const QString &title)
{
    if (title == m_fields.title)
        return;
    m_fields.title = title;
    emit fieldsChanged();
    edited();
}

void ForumEditorState::editText(const QString &text)
{
    if (text == m_fields.text)
        return;
    m_fields.text = text;
    emit fieldsChanged();
    edited();
}

void ForumEditorState::chooseReason(const QString &reason)
{
    if (!ForumEditorFields::reasons().contains(reason))
        return;
    m_fields.reason = reason;
    emit fieldsChanged();
    edited();
}

void ForumEditorState::edited()
{
    autosave().changed();
    update();
}

std::optional<QCoro::Task<>> ForumEditorState::writeDraft()
{
    ForumController *forum = controller();
    if (!forum)
        return std::nullopt;
    return forum->updateDraft(m_draftKey, m_operation, m_fields.body(m_initialBody, m_operation));
}

bool ForumEditorState::unsavedOnceWritten() const
{
    // Without local saving even a written draft counts as unsaved, so leaving has to ask what to
    // do with it.
    return !controller()->localSaving() || controller()->unsavedChanges();
}

void ForumEditorState::update()
{
    ForumScreenBase::update();
    ForumController *forum = controller();
    if (!forum)
        return;
    if (m_started && forum->localGeneration() != m_seenGeneration) {
        // Local data was reloaded or cleared: show what is stored now.
        m_seenGeneration = forum->localGeneration();
        const std::optional<ForumDraft> draft = draftOf(m_draftKey);
        load(draft ? std::optional<ForumJson>(draft->body()) : std::nullopt);
        // Raises the revision, so that a save begun before the reload cannot change the unsaved
        // flag of the draft now shown.
        autosave().replaced(!forum->localSaving());
    }
    const std::optional<ForumDraft> draft = draftOf(m_draftKey);
    // A draft whose earlier request is unresolved keeps the editor locked, which also keeps the
    // send button disabled.
    const bool pending = draft && draft->pendingId();
    const bool locked = forum->busy() || pending || !forum->signedIn();
    bool moved = assign(m_locked, locked);
    moved |= assign(m_sendEnabled, !locked && !sending() && ready());
    moved |= assign(m_sendLabel, pending ? QStringLiteral("Original request unresolved")
                                 : reporting() ? QStringLiteral("Review report")
                                               : QStringLiteral("Review before sending"));
    moved |= assign(m_otherAccountDraft, fromOtherAccount(draft));
    // The leaving rule reads these two; always tell.
    emit stateChanged();
    Q_UNUSED(moved);
}

void ForumEditorState::close()
{
    // Set before the signals, so that canLeaveFreely() is already true when the page reacts to
    // them, even with an unsaved draft.
    m_leaving = true;
    emit stateChanged();
    emit closeRequested();
}

void ForumEditorState::submit()
{
    startSending("forum send", [this] { return submitPrivate(); });
}

QCoro::Task<> ForumEditorState::submitPrivate()
{
    QPointer<ForumEditorState> self(this);
    ForumController *forum = controller();
    try {
        // The agreement is asked for here when it is missing, and the send
        // goes on once it is given.
        if (!reporting()) {
            const bool agreed = co_await prompts()->ensureGuidelines(link());
            if (!agreed || !self)
                co_return;
        }
        // prepare() is given only the draft key, so the fields must be written first; a failed
        // save ends the send here.
        if (!co_await self->autosave().saveNow() || !self)
            co_return;
        ForumPreparedCommand command = forum->prepare(m_draftKey);
        const ForumSendQuestion question = forumSendQuestion(m_operation, fromOtherAccount(draftOf(m_draftKey)));
        const bool confirmed
            = co_await prompts()->confirmSend(forum, question.confirmLabel, question.message, question.title);
        if (!confirmed || !self)
            co_return;
        co_await forum->submit(std::move(command));
        if (!self)
            co_return;
        // Read after the await: the receipt of this send, not an earlier one.
        if (forum->receipt() && forum->receipt()->state() == QLatin1String("completed")) {
            // Any other receipt state, or no receipt, leaves the editor open.
            close();
            forumRereadAfterSend(forum, m_operation, m_initialBody);
        }
    } catch (...) {
        if (self)
            self->prompts()->showFailure(std::current_exception());
    }
}

void ForumEditorState::leave()
{
    if (canLeaveFreely()) {
        close();
        return;
    }
    QPointer<ForumEditorState> self(this);
    startGuarded("forum leave", [self]() -> QCoro::Task<> {
        if (self)
            co_await self->leavePrivate();
    });
}

void ForumEditorState::answerKeep(const QString &choice)
{
    m_keepChoice.setValue(choice);
}

QCoro::Task<> ForumEditorState::leavePrivate()
{
    QPointer<ForumEditorState> self(this);
    ForumController *forum = controller();
    if (!forum)
        co_return;
    // With local saving on there is nothing to ask: the draft is written once more, and the page
    // stays open if that fails or the draft still counts as unsaved.
    if (forum->localSaving()) {
        if (co_await autosave().saveNow() && self && !self->unsaved())
            self->close();
        co_return;
    }
    // Ends the wait of an earlier leave() with an empty choice, so that only the newest question
    // can close the page.
    m_keepChoice.setValue(QString());
    m_keepChoice = Completion<QString>();
    // Waits on a copy, because another leave() replaces the member meanwhile.
    const Completion<QString> keep = m_keepChoice;
    emit keepDraftRequested();
    QString choice;
    try {
        // If the wait fails the choice stays empty, which means keep editing.
        choice = co_await keep.wait();
    } catch (...) {
    }
    if (!self)
        co_return;
    if (choice == QLatin1String("save")) {
        if (!co_await prompts()->ensureSaving(forum) || !self)
            co_return;
        if (co_await self->autosave().save() && self && !self->unsaved())
            self->close();
    } else if (choice == QLatin1String("discard")) {
        try {
            // The page closes only after the discard went through; a failure is shown and the
            // editor stays open.
            co_await forum->discardDraft(m_draftKey);
        } catch (...) {
            if (self)
                self->prompts()->showFailure(std::current_exception());
            co_return;
        }
        if (self)
            self->close();
    }
}
