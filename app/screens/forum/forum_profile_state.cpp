/*
 * Keeps the profile form, its stored draft and the controller's profile in step. start() records
 * the account stamp and the local generation; each later update() compares them with the
 * controller's, resets or loads m_fields and works out the flags the view binds to. An edit
 * changes m_fields, tells the autosave and runs update(), while writeDraft() turns the fields into
 * a stored or a dropped draft. Sending, reloading and leaving are coroutines that wait for an
 * answer from the person, so they hold a QPointer to the screen and test it after waiting, before
 * they touch members again.
 */
#include "screens/forum/forum_profile_state.h"

#include "screens/forum/forum_sending.h"
#include "screens/forum/forum_views.h"
#include "services/forum/forum_controller.h"
#include "utils/guarded_start.h"

namespace {

// Loading, writing, discarding and preparing must all use this one key, or the form would lose
// sight of its own draft.
const QString kProfileKey = QStringLiteral("profile");

} // namespace

ForumProfileState::ForumProfileState(QObject *parent)
    : ForumDraftScreenBase(QStringLiteral("The latest profile edits could not be saved. Check text limits, device "
                                          "storage and saved data in other windows. Keep this page open."),
                           "forum profile draft", false, parent)
{
}

bool ForumProfileState::unrenderableAvatar() const
{
    // Having no avatar is not unrenderable: the result is true only for a ref that is set and for
    // which forumAvatar() finds nothing.
    return m_fields.avatarRef && !forumAvatar(*m_fields.avatarRef);
}

void ForumProfileState::start()
{
    ForumController *forum = controller();
    if (!forum)
        return;
    // Must be set before update() below, which leaves the fields alone as long as there is no
    // stamp to compare with.
    m_seenStamp = forum->identity();
    m_seenGeneration = forum->localGeneration();
    update();
    QPointer<ForumProfileState> self(this);
    run("forum profile", [self, forum]() -> QCoro::Task<> {
        co_await forum->initialize();
        // The page can be closed while initialize() is suspended, so the screen is tested before
        // it is used.
        if (self) {
            self->loadFields();
            self->update();
        }
    });
}

void ForumProfileState::loadFields()
{
    ForumController *forum = controller();
    // update() runs on every controller signal it is connected to. Without m_fieldsLoaded each of
    // those would write the profile over what the person is typing. With no profile yet, the flag
    // stays down and a later update() tries again.
    if (m_fieldsLoaded || !forum || !forum->profile())
        return;
    const std::optional<ForumDraft> draft = draftOf(kProfileKey);
    m_fields = ForumProfileFields::of(*forum->profile(), draft ? draft->body() : ForumJson::object());
    // A restored draft is unsaved while it lives only in the session or the controller has changes
    // not yet written. With a draft and local saving off this gives true; without a draft it is
    // false whatever the controller says.
    autosave().setUnsaved(draft && (!forum->localSaving() || forum->unsavedChanges()));
    m_fieldsLoaded = true;
    emit fieldsChanged();
}

void ForumProfileState::resetFields()
{
    // Lets the next loadFields() replace the whole of m_fields. Until a profile is there to load,
    // the form shows cleared entries.
    m_fieldsLoaded = false;
    m_fields.clearEntries();
    emit fieldsChanged();
}

void ForumProfileState::update()
{
    ForumScreenBase::update();
    ForumController *forum = controller();
    if (!forum)
        return;
    // Only another account or reloaded local data resets the form.
    if (m_seenStamp && (!(forum->identity() == *m_seenStamp) || forum->localGeneration() != m_seenGeneration)) {
        // The new stamp and generation are stored before the reset, so the next update() finds
        // them equal and does not clear the form a second time.
        m_seenStamp = forum->identity();
        m_seenGeneration = forum->localGeneration();
        resetFields();
    }
    // Comes after the reset, so the fields of a newly signed-in account appear in the same pass if
    // its profile is already there.
    if (m_seenStamp)
        loadFields();

    m_avatars.setItems(forumAvatarChoices(forum->scope() ? forum->scope()->avatarRefs() : QStringList()));
    const std::optional<ForumProfile> &profile = forum->profile();
    const QString availability = profile ? profile->availability() : QString();
    const QString text = forumProfileAvailabilityText(availability, forum->signedIn(), signInOffered());

    const std::optional<ForumDraft> draft = draftOf(kProfileKey);
    // A draft tied to a pending request can be neither edited nor discarded.
    const bool pending = draft && draft->pendingId();
    const bool editable = forum->signedIn() && profile
        && (availability == QLatin1String("available") || availability == QLatin1String("withheld")) && !forum->busy()
        && !pending;
    const ForumJson changes = body().at("changes");
    // `|=` evaluates its right side even when `moved` is already true, so each member is brought
    // up to date before the single stateChanged.
    bool moved = assign(m_availabilityText, text);
    // Fields loaded against revision "a" raise the notice once the profile is at "b", or when
    // there is no profile. Without an expected revision there is nothing to compare and no notice.
    moved |= assign(m_revisionNotice, m_fields.expectedRevision.has_value()
                                          && (!profile || profile->revision() != m_fields.expectedRevision));
    moved |= assign(m_otherAccountNotice, fromOtherAccount(draft));
    moved |= assign(m_editable, editable);
    moved |= assign(m_canReview, editable && !changes.empty() && forum->allows(operation()) && !sending());
    moved |= assign(m_canReload, !forum->busy());
    moved |= assign(m_canDiscard, !pending);
    // With saving off, a held draft gives false even if nothing is unsaved, since it would not
    // outlive the session; leave() then asks first. With no draft and nothing unsaved the page
    // closes without a question.
    moved |= assign(m_canLeaveFreely, m_leaving || (!unsaved() && (forum->localSaving() || !draft)));
    if (moved)
        emit stateChanged();
}

void ForumProfileState::editDisplayName(const QString &text)
{
    // A view that writes the shown text back ends here, so it does not count as an edit.
    if (text == m_fields.displayName)
        return;
    m_fields.displayName = text;
    emit fieldsChanged();
    edited();
}

void ForumProfileState::editTagline(const QString &text)
{
    if (text == m_fields.tagline)
        return;
    m_fields.tagline = text;
    emit fieldsChanged();
    edited();
}

void ForumProfileState::choosePublic(bool makePublic)
{
    if (makePublic == m_fields.makePublic)
        return;
    m_fields.makePublic = makePublic;
    emit fieldsChanged();
    edited();
}

void ForumProfileState::chooseAvatar(const QString &ref)
{
    m_fields.avatarRef = ref.isEmpty() ? std::nullopt : std::optional<QString>(ref);
    // Tells "No avatar" picked by the person from an avatar never touched, as avatarRef is empty
    // in both cases. There is no check for an equal ref, so picking the current avatar again sets
    // this too.
    m_fields.avatarChanged = true;
    emit fieldsChanged();
    edited();
}

void ForumProfileState::edited()
{
    autosave().changed();
    // m_canReview depends on the changes in body(), which the edit has just altered.
    update();
}

// Gives no task when there is no profile to compare the fields with, and a task that finishes at
// once when there is nothing to store or drop.
std::optional<QCoro::Task<>> ForumProfileState::writeDraft()
{
    ForumController *forum = controller();
    if (!forum || !forum->profile())
        return std::nullopt;
    const ForumJson current = body();
    // The operation is stored along with the body, so switching between public and withheld can
    // change it for a draft that already exists.
    if (!current.at("changes").empty())
        return forum->updateDraft(kProfileKey, operation(), current);
    // Typing the loaded values back leaves nothing to keep.
    if (draftOf(kProfileKey))
        return forum->discardDraft(kProfileKey);
    // The lambda captures nothing, so its coroutine may outlive the temporary lambda object.
    return []() -> QCoro::Task<> { co_return; }();
}

bool ForumProfileState::unsavedOnceWritten() const
{
    // draftOf() finds nothing without a controller, so the controller is dereferenced only when
    // there is one.
    return draftOf(kProfileKey) && (!controller()->localSaving() || controller()->unsavedChanges());
}

void ForumProfileState::close()
{
    // Raised before update(), so m_canLeaveFreely is already true when the view receives
    // closeRequested and tries to leave.
    m_leaving = true;
    update();
    emit closeRequested();
}

void ForumProfileState::submit()
{
    startSending("forum profile send", [this] { return submitPrivate(); });
}

QCoro::Task<> ForumProfileState::submitPrivate()
{
    QPointer<ForumProfileState> self(this);
    ForumController *forum = controller();
    // A name of spaces alone trims to nothing and is refused before anything is saved or asked. A
    // profile that is not public may have a blank name.
    if (m_fields.makePublic && m_fields.displayName.trimmed().isEmpty()) {
        autosave().setError(QStringLiteral("Choose a display name before making your profile public."));
        co_return;
    }
    // Failures are caught here because startSending() lowers its sending flag after this task
    // returns, and an exception would skip that step.
    try {
        // prepare() below is given only the draft's key, so the latest text has to reach the
        // controller first. If the save does not succeed, nothing is sent.
        if (!co_await autosave().saveNow() || !self)
            co_return;
        // Prepared before the question and passed on to submit() as it is, once the person has
        // agreed.
        ForumPreparedCommand command = forum->prepare(kProfileKey);
        const ForumSendQuestion question
            = forumProfileSendQuestion(m_fields.makePublic, fromOtherAccount(draftOf(kProfileKey)));
        const bool confirmed = co_await prompts()->confirmSend(forum, question.confirmLabel, question.message,
                                                               question.title, true);
        if (!confirmed || !self)
            co_return;
        co_await forum->submit(std::move(command));
    } catch (...) {
        if (self)
            self->prompts()->showFailure(std::current_exception());
    }
}

void ForumProfileState::reload()
{
    QPointer<ForumProfileState> self(this);
    startGuarded("forum profile reload", [self]() -> QCoro::Task<> {
        if (self)
            co_await self->reloadPrivate();
    });
}

QCoro::Task<> ForumProfileState::reloadPrivate()
{
    QPointer<ForumProfileState> self(this);
    ForumController *forum = controller();
    if (!forum)
        co_return;
    const bool confirmed = co_await prompts()->confirm(
        QStringLiteral("Discard draft and reload"),
        QStringLiteral("Discard this profile draft and any unsaved form text, then load the current fields. Re-enter "
                       "only the changes you want after reviewing them."),
        QStringLiteral("Reload and review current profile?"));
    if (!confirmed || !self)
        co_return;
    try {
        // The draft goes first; otherwise loadFields() would lay its changes over the refreshed
        // profile again.
        co_await forum->discardDraft(kProfileKey);
        co_await forum->refresh();
    } catch (...) {
        if (self)
            self->prompts()->showFailure(std::current_exception());
        co_return;
    }
    // Covers a refresh() that ends with an error set on the controller instead of an exception.
    // The entries in the form are then left alone.
    if (!self || forum->error() || !forum->profile())
        co_return;
    // resetFields() is not needed here: loadFields() replaces all of m_fields and emits
    // fieldsChanged once.
    m_fieldsLoaded = false;
    autosave().replaced(false);
    loadFields();
    update();
}

void ForumProfileState::discardAndLeave()
{
    ForumController *forum = controller();
    // m_canDiscard is false while the draft has a pending request.
    if (!forum || !m_canDiscard)
        return;
    QPointer<ForumProfileState> self(this);
    startGuarded("forum profile discard", [self, forum]() -> QCoro::Task<> {
        try {
            co_await forum->discardDraft(kProfileKey);
        } catch (...) {
            // The page stays; the status block tells what the device holds.
            co_return;
        }
        if (self)
            self->close();
    });
}

void ForumProfileState::leave()
{
    if (m_canLeaveFreely) {
        close();
        return;
    }
    QPointer<ForumProfileState> self(this);
    startGuarded("forum profile leave", [self]() -> QCoro::Task<> {
        if (self)
            co_await self->leavePrivate();
    });
}

QCoro::Task<> ForumProfileState::leavePrivate()
{
    QPointer<ForumProfileState> self(this);
    ForumController *forum = controller();
    if (!forum)
        co_return;
    // With saving off, writing the draft would keep it for this session only, so the person is
    // asked before the page goes.
    if (!forum->localSaving()) {
        const bool confirmed = co_await prompts()->confirm(
            QStringLiteral("Save on device"),
            QStringLiteral("Save this draft on this device before leaving, or cancel to keep editing. You can also "
                           "discard the draft below."),
            QStringLiteral("Save this profile draft?"));
        // ensureSaving() asks a question of its own before it turns saving on, and a "no" to
        // either keeps the page open. The order matters: `self` is tested before prompts() is
        // reached again.
        if (!confirmed || !self || !co_await prompts()->ensureSaving(forum) || !self)
            co_return;
    }
    // The page closes only if the write succeeded and nothing is left unsaved after it.
    if (co_await autosave().saveNow() && self && !self->unsaved())
        self->close();
}

void ForumProfileState::signInFromProfile()
{
    run("forum sign-in", [this]() -> QCoro::Task<> { co_await signInFromProfilePrivate(); });
}

QCoro::Task<> ForumProfileState::signInFromProfilePrivate()
{
    QPointer<ForumProfileState> self(this);
    if (controller() && draftOf(QStringLiteral("profile"))) {
        // Returns without asking when saving is already on and verified. The result is not looked
        // at, unlike in signInKeepingDrafts(), where a "no" ends the sign-in.
        co_await prompts()->ensureSaving(controller());
        if (!self)
            co_return;
    }
    if (ForumController *forum = controller())
        co_await forum->signIn();
}
