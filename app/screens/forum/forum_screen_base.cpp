/*
 * Mirrors the forum controller and its reader into the properties shared by the forum screens, and
 * starts the actions those screens have in common. takeDeps() ties the controller's and reader's
 * signals to update(), which rebuilds the state from scratch and emits only for groups that
 * changed. Actions go through run(), which shows a failure in the prompts, or through
 * startSending(), which also lets one send at a time through. The controller may be absent, so
 * most paths look it up again and do nothing without it.
 */
#include "screens/forum/forum_screen_base.h"

#include "screens/forum/forum_views.h"
#include "services/forum/forum_controller.h"
#include "utils/guarded_start.h"

#include <QClipboard>
#include <QGuiApplication>

ForumScreenBase::ForumScreenBase(QObject *parent) : QObject(parent)
{
}

ForumScreenBase::~ForumScreenBase() = default;

ForumScreenDeps ForumScreenBase::resolveDeps(ServiceLocator &services)
{
    return {.link = services.get<ForumLink>().get()};
}

ForumController *ForumScreenBase::controller() const
{
    return deps().link->controller();
}

void ForumScreenBase::takeDeps()
{
    // None in a build that reaches no forum service: the forum is not open.
    if (ForumController *forum = controller()) {
        // update() is virtual, so a derived screen's own version runs on each of these signals.
        const auto changed = [this] { update(); };
        // The loop needs signals of one and the same type; one with other parameters would have to
        // be connected separately.
        for (auto signal : {&ForumController::busyChanged, &ForumController::signedInChanged,
                            &ForumController::localSavingChanged, &ForumController::errorChanged,
                            &ForumController::noticeChanged, &ForumController::recordsChanged})
            connect(forum, signal, this, changed);
        PublicForumReader *reader = forum->reader();
        for (auto signal : {&PublicForumReader::busyChanged, &PublicForumReader::errorChanged,
                            &PublicForumReader::pagesChanged, &PublicForumReader::leasesChanged})
            connect(reader, signal, this, changed);
    }
    // Sets the first state, also when there is no controller and nothing was connected.
    update();
}

void ForumScreenBase::update()
{
    ForumController *forum = controller();
    const bool busy = forum && forum->busy();
    const bool readerBusy = forum && forum->reader()->busy();
    // A plain `|` on purpose: `||` would skip the second assign() whenever the first reports a
    // change, and m_readerBusy would stay stale.
    if (assign(m_busy, busy) | assign(m_readerBusy, readerBusy))
        emit busyChanged();
    if (assign(m_signedIn, forum && forum->signedIn()))
        emit accountChanged();

    QStringList texts;
    QList<ForumPendingRow> rows;
    bool other = false;
    bool showSaving = false;
    bool saving = false;
    QString subtitle;
    if (forum) {
        const PublicForumReader *reader = forum->reader();
        // Fixes the order on screen: the reader's error, the controller's error, its notice, then
        // the storage warnings below. Unset and empty texts are left out.
        for (const auto &text : {reader->error(), forum->error(), forum->notice()}) {
            if (text && !text->isEmpty())
                texts.append(*text);
        }
        if (forum->custodyUnverified())
            texts.append(QStringLiteral("Saved forum data could not be verified. Sending is blocked until you clear "
                                        "these local copies."));
        if (forum->unsavedChanges())
            texts.append(QStringLiteral("The latest local changes are not saved. Keep this page open until saving "
                                        "succeeds, or explicitly reload saved data."));
        if (forum->custodyConflict())
            texts.append(QStringLiteral("Another window changed the saved forum data. New writes are blocked until "
                                        "you reload and review the saved copies."));
        const std::optional<QString> account = forum->transport()->forumAccountId();
        for (const ForumPending &request : forum->pending()) {
            // When no account is known, every pending request counts as another account's. Such
            // requests are not listed and only raise the flag.
            if (!account || request.owner() != *account) {
                other = true;
                continue;
            }
            // Any state other than "pending" reads as not yet confirmed. A check is offered only
            // while the controller is idle, activated and signed in, and allows the operation of
            // that request.
            rows.append(ForumPendingRow{
                .requestId = request.id(),
                .heading = forumActionLabel(request.operation()) + QStringLiteral(": ")
                    + (request.state() == QLatin1String("pending") ? QStringLiteral("Sending…")
                                                                   : QStringLiteral("Couldn't confirm yet")),
                .canCheck = !forum->busy() && forum->activated() && forum->signedIn()
                    && forum->allows(request.operation()),
            });
        }
        showSaving = forum->showLocalSaving();
        saving = forum->localSaving();
        subtitle = saving ? QStringLiteral("Local saving is on. Copies stay on this device.")
                          : QStringLiteral("Session only. Save on this device to keep drafts after closing.");
        if (forum->signedIn()) {
            for (const ForumDraft &draft : forum->drafts()) {
                // Drafts with a pending request are passed over here, as the sentence is about
                // drafts still to be sent.
                if (!draft.pendingId() && draft.owner() != account.value_or(QString())) {
                    subtitle += QStringLiteral(" Includes drafts started with another account. Review before sending.");
                    // One such draft is enough; going on would add the sentence again for each
                    // further one.
                    break;
                }
            }
        }
    }
    // Runs without a controller as well, where the empty list removes rows shown earlier.
    m_pending.setItems(rows);
    if (assign(m_statusTexts, texts) | assign(m_otherAccountRequests, other))
        emit statusChanged();
    if (assign(m_showLocalSaving, showSaving) | assign(m_localSaving, saving) | assign(m_savingSubtitle, subtitle))
        emit savingChanged();
}

// Starts `work` and shows whatever it throws as a failure message. The function object is moved
// into the coroutine's lambda, as the caller's copy is gone by the time a suspended task resumes.
void ForumScreenBase::run(const char *what, std::function<QCoro::Task<>()> work)
{
    QPointer<ForumScreenBase> self(this);
    startGuarded(what, [self, work = std::move(work)]() -> QCoro::Task<> {
        try {
            co_await work();
        } catch (...) {
            // The screen owns the prompts, so with the screen gone there is nowhere to show the
            // failure.
            if (self)
                self->m_prompts.showFailure(std::current_exception());
        }
    });
}

void ForumScreenBase::signIn()
{
    run("forum sign-in", [this]() -> QCoro::Task<> { co_await signInKeepingDrafts(false); });
}

void ForumScreenBase::signInKeepingDraft()
{
    run("forum sign-in", [this]() -> QCoro::Task<> { co_await signInKeepingDrafts(true); });
}

QCoro::Task<> ForumScreenBase::signInKeepingDrafts(bool ensureSaving)
{
    QPointer<ForumScreenBase> self(this);
    if (ensureSaving && controller()) {
        const bool kept = co_await m_prompts.ensureSaving(controller());
        // Here a "no" to keeping drafts, or a failure to turn saving on, also calls off the
        // sign-in.
        if (!kept || !self)
            co_return;
    }
    // Looked up again because the wait above may have lasted as long as the dialog was open.
    if (ForumController *forum = controller())
        co_await forum->signIn();
}

void ForumScreenBase::startSending(const char *what, std::function<QCoro::Task<>()> send)
{
    // A second press while a send is running is dropped, not queued.
    if (m_sending || !controller())
        return;
    m_sending = true;
    // Shows the raised flag before the work begins, so that a derived screen can disable its send
    // button at once, as ForumProfileState does through m_canReview.
    update();
    QPointer<ForumScreenBase> self(this);
    startGuarded(what, [self, send = std::move(send)]() -> QCoro::Task<> {
        if (!self)
            co_return;
        // `send` has to handle its own failures, as submitPrivate() in the profile screen does:
        // the flag is lowered after it returns, and an exception would pass that by. Cancelling a
        // prompt is an ordinary return and lowers it too.
        co_await send();
        if (self) {
            self->m_sending = false;
            self->update();
        }
    });
}

std::optional<ForumDraft> ForumScreenBase::draftOf(const QString &key) const
{
    if (ForumController *forum = controller()) {
        // Returns a copy of the first draft with this key, so the result stays valid when the
        // controller's list changes later.
        for (const ForumDraft &draft : forum->drafts()) {
            if (draft.key() == key)
                return draft;
        }
    }
    return std::nullopt;
}

bool ForumScreenBase::fromOtherAccount(const std::optional<ForumDraft> &draft) const
{
    // Needs a controller even when `draft` is empty, because the account is read before the draft
    // is looked at.
    const std::optional<QString> account = controller()->transport()->forumAccountId();
    // Without a draft the answer is false; with a draft but no known account it is true, since the
    // owner cannot be matched.
    return draft && (!account || draft->owner() != *account);
}

void ForumScreenBase::checkStatus(const QString &requestId)
{
    run("forum receipt check", [this, requestId]() -> QCoro::Task<> {
        if (ForumController *forum = controller())
            co_await forum->checkReceipt(requestId);
    });
}

void ForumScreenBase::copyReference(const QString &requestId)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(requestId);
}

void ForumScreenBase::reloadLocalData()
{
    run("forum reload", [this]() -> QCoro::Task<> {
        QPointer<ForumScreenBase> self(this);
        const bool confirmed = co_await m_prompts.confirm(
            QStringLiteral("Reload saved copies"),
            QStringLiteral("Replace unsaved local drafts with the latest saved copies from this device. Original "
                           "requests saved by other windows are retained. This does not send or undo forum actions."),
            QStringLiteral("Reload saved forum data?"));
        // Declining leaves the unsaved drafts as they are. The screen is tested before its
        // controller is asked for, as the dialog may have outlasted it.
        if (confirmed && self && self->controller())
            co_await self->controller()->reloadLocalData();
    });
}

void ForumScreenBase::saveOnDevice()
{
    run("forum saving", [this]() -> QCoro::Task<> {
        // The answer is not needed here: turning saving on reaches update() through
        // localSavingChanged.
        if (controller())
            co_await m_prompts.ensureSaving(controller());
    });
}

void ForumScreenBase::clearLocalData()
{
    QPointer<ForumScreenBase> self(this);
    // Uses startGuarded() directly, since run() would put up a failure message on top of the
    // controller's own texts.
    startGuarded("forum clearing", [self]() -> QCoro::Task<> {
        if (!self)
            co_return;
        const bool confirmed = co_await self->m_prompts.confirm(
            QStringLiteral("Clear local copies"),
            QStringLiteral("Delete saved drafts and original request copies from this device. This does not undo a "
                           "forum write or delete forum posts or profiles. Unresolved requests may already have "
                           "persisted; losing their references prevents this app from checking their receipts."),
            QStringLiteral("Clear local forum data?"));
        // Nothing is deleted unless the person confirmed and both the screen and the controller
        // are still there.
        if (!confirmed || !self || !self->controller())
            co_return;
        // The controller's own texts report a failure here.
        try {
            co_await self->controller()->clearLocalData();
        } catch (...) {
        }
    });
}
