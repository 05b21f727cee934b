#include "screens/forum/forum_profile_state.h"

#include "screens/forum/forum_views.h"
#include "services/forum/forum_controller.h"
#include "utils/guarded_start.h"

namespace {

const QString kProfileKey = QStringLiteral("profile");

std::optional<QString> optionalText(const ForumJson &map, const char *key)
{
    if (!map.is_object() || !map.contains(key) || !map.at(key).is_string())
        return std::nullopt;
    return QString::fromStdString(map.at(key).get<std::string>());
}

} // namespace

ForumProfileState::ForumProfileState(QObject *parent) : ForumScreenBase(parent)
{
    m_lastSave.setValue(true);
}

ForumProfileState::~ForumProfileState() = default;

bool ForumProfileState::unrenderableAvatar() const
{
    return m_avatarRef && !forumAvatar(*m_avatarRef);
}

std::optional<ForumDraft> ForumProfileState::storedDraft() const
{
    ForumController *forum = controller();
    if (!forum)
        return std::nullopt;
    for (const ForumDraft &draft : forum->drafts()) {
        if (draft.key() == kProfileKey)
            return draft;
    }
    return std::nullopt;
}

QString ForumProfileState::operation() const
{
    return m_makePublic && !m_basePublic ? QStringLiteral("profile.confirm") : QStringLiteral("profile.update");
}

ForumJson ForumProfileState::body() const
{
    ForumJson changes = ForumJson::object();
    const QString name = m_displayName.trimmed();
    if (name != m_baseDisplayName)
        changes["display_name"] = name.toStdString();
    const QString tagline = m_tagline.trimmed();
    if (tagline != m_baseTagline)
        changes["tagline"] = tagline.toStdString();
    if (m_makePublic != m_basePublic)
        changes["visibility"] = m_makePublic ? "public" : "withheld";
    if (m_avatarChanged && m_avatarRef != m_baseAvatarRef)
        changes["avatar_ref"] = m_avatarRef ? ForumJson(m_avatarRef->toStdString()) : ForumJson(nullptr);
    ForumJson body = ForumJson::object();
    body["expected_revision"] = m_expectedRevision ? ForumJson(m_expectedRevision->toStdString()) : ForumJson(nullptr);
    body["changes"] = std::move(changes);
    return body;
}

void ForumProfileState::start()
{
    ForumController *forum = controller();
    if (!forum)
        return;
    m_seenStamp = forum->identity();
    m_seenGeneration = forum->localGeneration();
    update();
    QPointer<ForumProfileState> self(this);
    run("forum profile", [self, forum]() -> QCoro::Task<> {
        co_await forum->initialize();
        if (self) {
            self->loadFields();
            self->update();
        }
    });
}

void ForumProfileState::loadFields()
{
    ForumController *forum = controller();
    if (m_fieldsLoaded || !forum || !forum->profile())
        return;
    const ForumProfile &profile = *forum->profile();
    const std::optional<ForumDraft> draft = storedDraft();
    const ForumJson stored = draft ? draft->body() : ForumJson::object();
    const ForumJson changes = stored.contains("changes") && stored.at("changes").is_object() ? stored.at("changes")
                                                                                             : ForumJson::object();
    const std::optional<QString> draftRevision = optionalText(stored, "expected_revision");
    m_expectedRevision = draftRevision ? draftRevision : profile.revision();
    m_baseDisplayName = profile.displayName().value_or(QString());
    m_baseTagline = profile.tagline().value_or(QString());
    m_basePublic = profile.isPublic();
    m_baseAvatarRef = profile.avatarRef();
    m_unsaved = draft ? (forum->localSaving() ? forum->unsavedChanges() : true) : false;
    m_displayName = optionalText(changes, "display_name").value_or(m_baseDisplayName);
    m_tagline = optionalText(changes, "tagline").value_or(m_baseTagline);
    m_makePublic = changes.contains("visibility") ? optionalText(changes, "visibility") == QStringLiteral("public")
                                                  : m_basePublic;
    m_avatarChanged = changes.contains("avatar_ref");
    m_avatarRef = m_avatarChanged ? optionalText(changes, "avatar_ref") : m_baseAvatarRef;
    m_fieldsLoaded = true;
    emit fieldsChanged();
}

void ForumProfileState::resetFields()
{
    m_fieldsLoaded = false;
    m_displayName.clear();
    m_tagline.clear();
    m_makePublic = false;
    m_avatarChanged = false;
    m_avatarRef.reset();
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
        m_seenStamp = forum->identity();
        m_seenGeneration = forum->localGeneration();
        resetFields();
    }
    if (m_seenStamp)
        loadFields();

    QList<ForumAvatarChoice> choices{{QString(), QStringLiteral("No avatar"), QStringLiteral("person_outline")}};
    if (forum->scope()) {
        for (const QString &ref : forum->scope()->avatarRefs()) {
            if (const ForumAvatar *avatar = forumAvatar(ref))
                choices.append({avatar->ref, avatar->label, avatar->icon});
        }
    }
    m_avatars.setItems(choices);

    const std::optional<ForumProfile> &profile = forum->profile();
    const QString availability = profile ? profile->availability() : QString();
    QString text;
    if (availability == QLatin1String("available"))
        text = QStringLiteral("Your profile fields are public.");
    else if (availability == QLatin1String("withheld"))
        text = QStringLiteral("Your profile fields are private.");
    else if (availability == QLatin1String("suspended"))
        text = QStringLiteral("Profile suspended. Editing is unavailable.");
    else if (availability == QLatin1String("deleted"))
        text = QStringLiteral("Profile deleted. Editing is unavailable.");
    else if (forum->signedIn())
        text = QStringLiteral("Profile unavailable. Reload to check its status.");
    else if (signInOffered())
        text = QStringLiteral("Sign in or create an account to see your profile.");
    else
        text = QStringLiteral("Your forum profile is not available on this device.");

    const std::optional<ForumDraft> draft = storedDraft();
    const bool pending = draft && draft->pendingId();
    const std::optional<QString> account = forum->transport()->forumAccountId();
    const bool editable = forum->signedIn() && profile
        && (availability == QLatin1String("available") || availability == QLatin1String("withheld")) && !forum->busy()
        && !pending;
    const ForumJson changes = body().at("changes");
    bool moved = assign(m_availabilityText, text);
    moved |= assign(m_revisionNotice, m_expectedRevision.has_value()
                                          && (!profile || profile->revision() != m_expectedRevision));
    moved |= assign(m_otherAccountNotice, draft.has_value() && (!account || draft->owner() != *account));
    moved |= assign(m_editable, editable);
    moved |= assign(m_canReview, editable && !changes.empty() && forum->allows(operation()) && !m_sending);
    moved |= assign(m_canReload, !forum->busy());
    moved |= assign(m_canDiscard, !pending);
    moved |= assign(m_canLeaveFreely, m_leaving || (!m_unsaved && (forum->localSaving() || !draft)));
    if (moved)
        emit stateChanged();
}

void ForumProfileState::editDisplayName(const QString &text)
{
    if (text == m_displayName)
        return;
    m_displayName = text;
    emit fieldsChanged();
    edited();
}

void ForumProfileState::editTagline(const QString &text)
{
    if (text == m_tagline)
        return;
    m_tagline = text;
    emit fieldsChanged();
    edited();
}

void ForumProfileState::choosePublic(bool makePublic)
{
    if (makePublic == m_makePublic)
        return;
    m_makePublic = makePublic;
    emit fieldsChanged();
    edited();
}

void ForumProfileState::chooseAvatar(const QString &ref)
{
    m_avatarRef = ref.isEmpty() ? std::nullopt : std::optional<QString>(ref);
    m_avatarChanged = true;
    emit fieldsChanged();
    edited();
}

void ForumProfileState::edited()
{
    ++m_editRevision;
    m_unsaved = true;
    Completion<bool> done;
    m_lastSave = done;
    QPointer<ForumProfileState> self(this);
    startGuarded("forum profile draft", [self, done]() mutable -> QCoro::Task<> {
        if (!self) {
            done.setValue(false);
            co_return;
        }
        done.setValue(co_await self->save());
    });
    update();
}

QCoro::Task<bool> ForumProfileState::lastSave() const
{
    const Completion<bool> last = m_lastSave;
    try {
        co_return co_await last.wait();
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<bool> ForumProfileState::save()
{
    QPointer<ForumProfileState> self(this);
    ForumController *forum = controller();
    if (!forum || !forum->profile())
        co_return false;
    const qint64 revision = m_editRevision;
    const ForumJson current = body();
    try {
        if (current.at("changes").empty()) {
            // Typing the loaded values back leaves nothing to keep.
            if (storedDraft())
                co_await forum->discardDraft(kProfileKey);
        } else {
            co_await forum->updateDraft(kProfileKey, operation(), current);
        }
    } catch (...) {
        if (self)
            self->setSaveError(QStringLiteral("The latest profile edits could not be saved. Check text limits, device "
                                              "storage and saved data in other windows. Keep this page open."));
        co_return false;
    }
    if (self) {
        self->setSaveError(QString());
        if (revision == self->m_editRevision) {
            const bool held = self->storedDraft().has_value();
            self->m_unsaved = held && (forum->localSaving() ? forum->unsavedChanges() : true);
        }
        self->update();
    }
    co_return true;
}

QCoro::Task<bool> ForumProfileState::saveNow()
{
    QPointer<ForumProfileState> self(this);
    co_await lastSave();
    if (!self)
        co_return false;
    co_return co_await save();
}

void ForumProfileState::setSaveError(const QString &text)
{
    if (assign(m_saveError, text))
        emit saveErrorChanged();
}

void ForumProfileState::close()
{
    m_leaving = true;
    update();
    emit closeRequested();
}

void ForumProfileState::submit()
{
    if (m_sending || !controller())
        return;
    m_sending = true;
    update();
    QPointer<ForumProfileState> self(this);
    startGuarded("forum profile send", [self]() -> QCoro::Task<> {
        if (!self)
            co_return;
        co_await self->submitPrivate();
        if (self) {
            self->m_sending = false;
            self->update();
        }
    });
}

QCoro::Task<> ForumProfileState::submitPrivate()
{
    QPointer<ForumProfileState> self(this);
    ForumController *forum = controller();
    if (m_makePublic && m_displayName.trimmed().isEmpty()) {
        setSaveError(QStringLiteral("Choose a display name before making your profile public."));
        co_return;
    }
    try {
        if (!co_await saveNow() || !self)
            co_return;
        ForumPreparedCommand command = forum->prepare(kProfileKey);
        const std::optional<ForumDraft> draft = storedDraft();
        const std::optional<QString> account = forum->transport()->forumAccountId();
        QString message;
        if (draft && (!account || draft->owner() != *account))
            message = QStringLiteral("This draft came from another account. Review it for the account now signed in. ");
        message += m_makePublic
            ? QStringLiteral("Your display name and tagline will be public in the Tamsel community. Your email is never shown.")
            : QStringLiteral("Your public profile fields will be withheld. This does not remove your forum posts.");
        const bool confirmed = co_await prompts()->confirmSend(
            forum, m_makePublic ? QStringLiteral("Confirm public profile") : QStringLiteral("Save withheld profile"),
            message,
            m_makePublic ? QStringLiteral("Make these profile fields public?") : QStringLiteral("Withhold this forum profile?"),
            true);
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
        co_await forum->discardDraft(kProfileKey);
        co_await forum->refresh();
    } catch (...) {
        if (self)
            self->prompts()->showFailure(std::current_exception());
        co_return;
    }
    if (!self || forum->error() || !forum->profile())
        co_return;
    m_fieldsLoaded = false;
    ++m_editRevision;
    m_unsaved = false;
    loadFields();
    update();
}

void ForumProfileState::discardAndLeave()
{
    ForumController *forum = controller();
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
    if (!forum->localSaving()) {
        const bool confirmed = co_await prompts()->confirm(
            QStringLiteral("Save on device"),
            QStringLiteral("Save this draft on this device before leaving, or cancel to keep editing. You can also "
                           "discard the draft below."),
            QStringLiteral("Save this profile draft?"));
        if (!confirmed || !self || !co_await prompts()->ensureSaving(forum) || !self)
            co_return;
    }
    if (co_await saveNow() && self && !self->m_unsaved)
        self->close();
}
