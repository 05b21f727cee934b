#include "screens/forum/forum_editor_state.h"

#include "screens/forum/forum_views.h"
#include "services/forum/forum_controller.h"
#include "utils/guarded_start.h"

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

ForumEditorState::ForumEditorState(QObject *parent) : ForumScreenBase(parent)
{
    m_lastSave.setValue(true);
}

ForumEditorState::~ForumEditorState()
{
    m_keepChoice.setValue(QString());
}

const QStringList &ForumEditorState::reportReasons()
{
    static const QStringList reasons{
        QStringLiteral("Spam or advertising"),       QStringLiteral("Harassment or hate"),
        QStringLiteral("False or unsafe health claims"), QStringLiteral("Sexual or violent content"),
        QStringLiteral("Off-topic"),                 kSomethingElse,
    };
    return reasons;
}

QString ForumEditorState::pageTitle() const
{
    return forumActionLabel(m_operation);
}

QString ForumEditorState::textLabel() const
{
    if (!reporting())
        return QStringLiteral("Your text");
    return m_reason == kSomethingElse ? QStringLiteral("Details") : QStringLiteral("Details (optional)");
}

bool ForumEditorState::ready() const
{
    if (!reporting())
        return true;
    return !m_reason.isEmpty() && (m_reason != kSomethingElse || !m_text.trimmed().isEmpty());
}

std::optional<ForumDraft> ForumEditorState::storedDraft() const
{
    ForumController *forum = controller();
    if (!forum)
        return std::nullopt;
    for (const ForumDraft &draft : forum->drafts()) {
        if (draft.key() == m_draftKey)
            return draft;
    }
    return std::nullopt;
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
    m_seenGeneration = forum->localGeneration();
    const std::optional<ForumDraft> draft = storedDraft();
    const ForumJson start = draft ? draft->body() : copyForumMap(m_initialBody);
    m_title = textOf(start, "title");
    load(start);
    update();
    // Opening writes (or rewrites) the draft even when nothing is typed.
    QPointer<ForumEditorState> self(this);
    startGuarded("forum draft", [self]() -> QCoro::Task<> {
        if (self)
            co_await self->save();
    });
}

void ForumEditorState::load(const std::optional<ForumJson> &body)
{
    QString text;
    if (body && holds(*body, "content"))
        text = textOf(*body, "content");
    else if (body && holds(*body, "reason"))
        text = textOf(*body, "reason");
    m_reason.clear();
    m_text = text;
    if (reporting() && !text.isEmpty()) {
        for (const QString &reason : reportReasons()) {
            if (text == reason) {
                m_reason = reason;
                m_text.clear();
                break;
            }
            if (text.startsWith(reason + QStringLiteral(": "))) {
                m_reason = reason;
                m_text = text.mid(reason.size() + 2);
                break;
            }
        }
        if (m_reason.isEmpty())
            m_reason = kSomethingElse;
    }
    emit fieldsChanged();
}

QString ForumEditorState::reportText() const
{
    if (m_reason.isEmpty())
        return m_text;
    const QString details = m_text.trimmed();
    return details.isEmpty() ? m_reason : m_reason + QStringLiteral(": ") + details;
}

ForumJson ForumEditorState::body() const
{
    ForumJson body = copyForumMap(m_initialBody);
    if (creating())
        body["title"] = m_title.toStdString();
    if (reporting())
        body["reason"] = reportText().toStdString();
    else
        body["content"] = m_text.toStdString();
    return body;
}

void ForumEditorState::editTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit fieldsChanged();
    edited();
}

void ForumEditorState::editText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit fieldsChanged();
    edited();
}

void ForumEditorState::chooseReason(const QString &reason)
{
    if (!reportReasons().contains(reason))
        return;
    m_reason = reason;
    emit fieldsChanged();
    edited();
}

void ForumEditorState::edited()
{
    ++m_editRevision;
    m_unsaved = true;
    Completion<bool> done;
    m_lastSave = done;
    QPointer<ForumEditorState> self(this);
    startGuarded("forum draft", [self, done]() mutable -> QCoro::Task<> {
        if (!self) {
            done.setValue(false);
            co_return;
        }
        done.setValue(co_await self->save());
    });
    update();
}

QCoro::Task<bool> ForumEditorState::lastSave() const
{
    const Completion<bool> last = m_lastSave;
    try {
        co_return co_await last.wait();
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<bool> ForumEditorState::save()
{
    QPointer<ForumEditorState> self(this);
    ForumController *forum = controller();
    if (!forum)
        co_return false;
    const qint64 revision = m_editRevision;
    try {
        co_await forum->updateDraft(m_draftKey, m_operation, body());
    } catch (...) {
        if (self)
            self->setSaveError(QStringLiteral("The latest text could not be saved. Check text limits, device storage "
                                              "and whether another window changed the saved data. Keep this page open."));
        co_return false;
    }
    if (self) {
        self->setSaveError(QString());
        if (revision == self->m_editRevision)
            self->m_unsaved = forum->localSaving() ? forum->unsavedChanges() : true;
        self->update();
    }
    co_return true;
}

QCoro::Task<bool> ForumEditorState::saveNow()
{
    QPointer<ForumEditorState> self(this);
    co_await lastSave();
    if (!self)
        co_return false;
    co_return co_await save();
}

void ForumEditorState::setSaveError(const QString &text)
{
    if (assign(m_saveError, text))
        emit saveErrorChanged();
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
        const std::optional<ForumDraft> draft = storedDraft();
        const std::optional<ForumJson> stored = draft ? std::optional<ForumJson>(draft->body()) : std::nullopt;
        m_title = stored ? textOf(*stored, "title") : QString();
        load(stored);
        ++m_editRevision;
        m_unsaved = !forum->localSaving();
    }
    const std::optional<ForumDraft> draft = storedDraft();
    const bool pending = draft && draft->pendingId();
    const std::optional<QString> account = forum->transport()->forumAccountId();
    const bool locked = forum->busy() || pending || !forum->signedIn();
    bool moved = assign(m_locked, locked);
    moved |= assign(m_sendEnabled, !locked && !m_sending && ready());
    moved |= assign(m_sendLabel, pending ? QStringLiteral("Original request unresolved")
                                 : reporting() ? QStringLiteral("Review report")
                                               : QStringLiteral("Review before sending"));
    moved |= assign(m_otherAccountDraft, draft && (!account || draft->owner() != *account));
    // The leaving rule reads these two; always tell.
    emit stateChanged();
    Q_UNUSED(moved);
}

void ForumEditorState::close()
{
    m_leaving = true;
    emit stateChanged();
    emit closeRequested();
}

void ForumEditorState::submit()
{
    if (m_sending || !controller())
        return;
    m_sending = true;
    update();
    QPointer<ForumEditorState> self(this);
    startGuarded("forum send", [self]() -> QCoro::Task<> {
        if (!self)
            co_return;
        co_await self->submitPrivate();
        if (self) {
            self->m_sending = false;
            self->update();
        }
    });
}

QCoro::Task<> ForumEditorState::submitPrivate()
{
    QPointer<ForumEditorState> self(this);
    ForumController *forum = controller();
    try {
        if (!reporting() && !link()->guidelinesAccepted()) {
            emit guidelinesRequested();
            co_return;
        }
        if (!co_await saveNow() || !self)
            co_return;
        ForumPreparedCommand command = forum->prepare(m_draftKey);
        const std::optional<ForumDraft> draft = storedDraft();
        const std::optional<QString> account = forum->transport()->forumAccountId();
        QString message;
        if (draft && (!account || draft->owner() != *account))
            message = QStringLiteral("This draft came from another account. Confirm sending its reviewed text with the "
                                     "account now signed in. ");
        message += reporting() ? QStringLiteral("Moderators will review the post.")
                               : QStringLiteral("The forum may publish this text or hold it in its moderation queue.");
        if (editing())
            message += QStringLiteral(" This replaces the post with your reviewed plain text; original formatting and "
                                      "images are not retained.");
        const QString title = creating()  ? QStringLiteral("Publish this discussion?")
            : reporting()                 ? QStringLiteral("Send this report?")
            : editing()                   ? QStringLiteral("Replace this post?")
                                          : QStringLiteral("Publish this reply?");
        const QString confirmLabel = reporting() ? QStringLiteral("Send report") : QStringLiteral("Confirm and send");
        const bool confirmed = co_await prompts()->confirmSend(forum, confirmLabel, message, title);
        if (!confirmed || !self)
            co_return;
        co_await forum->submit(std::move(command));
        if (!self)
            co_return;
        // Read after the await: the receipt of this send, not an earlier one.
        if (forum->receipt() && forum->receipt()->state() == QLatin1String("completed")) {
            close();
            showResult(forum);
        }
    } catch (...) {
        if (self)
            self->prompts()->showFailure(std::current_exception());
    }
}

void ForumEditorState::showResult(ForumController *forum)
{
    const auto id = [this](const char *key) { return m_initialBody.value(key, qint64(0)); };
    if (m_operation == QLatin1String("topic.reply")) {
        startGuarded("forum reread", [forum, category = id("category_id"), topic = id("topic_id")]() -> QCoro::Task<> {
            co_await forum->openTopic(category, topic, 0);
        });
    } else if (m_operation == QLatin1String("post.edit") && forum->reader()->topicPage()) {
        const ForumTopicPage &page = *forum->reader()->topicPage();
        startGuarded("forum reread", [forum, category = page.categoryId(), topic = page.topicId(),
                                      offset = forum->reader()->topicOffset()]() -> QCoro::Task<> {
            co_await forum->openTopic(category, topic, offset);
        });
    } else if (m_operation == QLatin1String("topic.create")) {
        startGuarded("forum reread", [forum, category = id("category_id")]() -> QCoro::Task<> {
            co_await forum->openCategory(category, 0);
        });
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
    if (forum->localSaving()) {
        if (co_await saveNow() && self && !self->m_unsaved)
            self->close();
        co_return;
    }
    m_keepChoice.setValue(QString());
    m_keepChoice = Completion<QString>();
    const Completion<QString> keep = m_keepChoice;
    emit keepDraftRequested();
    QString choice;
    try {
        choice = co_await keep.wait();
    } catch (...) {
    }
    if (!self)
        co_return;
    if (choice == QLatin1String("save")) {
        if (!co_await prompts()->ensureSaving(forum) || !self)
            co_return;
        if (co_await self->save() && self && !self->m_unsaved)
            self->close();
    } else if (choice == QLatin1String("discard")) {
        try {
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
