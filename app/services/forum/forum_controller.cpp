/*
 * Runs the signed-in side of the forum beside a shared public reader: scope and profile reads,
 * local drafts, and commands whose outcome is learned from receipts. An edit goes into a draft,
 * prepare checks it and freezes it as a command, submit stores the request on the device before
 * sending it, and the receipt decides whether the request and its draft are dropped, released or
 * kept. Answers are accepted only while the generation counter and the account stamp still match
 * those noted at the start, because the account can change during any await. Code that resumes
 * from an await therefore tests its QPointer first and then the session. One busy flag keeps
 * private reads and commands from overlapping, and _notify turns state changes into signals.
 */
#include "services/forum/forum_controller.h"

#include "services/forum/forum_envelope.h"
#include "utils/canonical_json.h"
#include "utils/guarded_start.h"
#include "utils/log.h"
#include "utils/random_source.h"
#include "utils/service_locator.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

const QString kUnverifiedText = QStringLiteral(
    "Saved forum drafts or original requests could not be verified. Clear local forum data before sending anything.");
const QString kUnreachableText = QStringLiteral("The community couldn't be reached. Check your connection and try again.");
const QString kSignInText =
    QStringLiteral("Sign-in did not complete. Saved forum drafts and original requests stay on this device.");
const QString kDraftNotSavedText =
    QStringLiteral("This draft could not be saved on this device. Keep this page open and try saving again.");
const QString kClearedText =
    QStringLiteral("Local forum drafts and request copies cleared. Remote forum records were not changed.");
const QString kNotClearedText = QStringLiteral("Local forum data could not be cleared. Try again.");
const QString kConflictText = QStringLiteral(
    "Forum data changed in another app window. Reload local forum data before saving or clearing it.");
const QString kReloadedText = QStringLiteral("Local forum data reloaded. Review drafts again before sending.");
const QString kNotYetText = QStringLiteral("We couldn't confirm this yet. Check its status before sending it again.");
// The next three texts separate what is known after a send: the result is confirmed but not stored
// here, the request is unresolved and its new state is not stored, or no usable answer arrived at
// all.
const QString kConfirmedNotStoredText = QStringLiteral(
    "The forum confirmed this result, but its saved local copy could not be updated. Keep the original receipt reference.");
const QString kUnresolvedNotStoredText =
    QStringLiteral("The original request is still unresolved and its local status could not be updated.");
const QString kUnconfirmedText = QStringLiteral(
    "The outcome could not be confirmed. The original request is saved on this device. Check its receipt instead of "
    "sending it again.");

ForumFailure failure(const char *code)
{
    return ForumFailure(QString::fromLatin1(code));
}

ForumJson readRequest(const char *operation)
{
    ForumJson request = ForumJson::object();
    request["mode"] = "read";
    request["operation"] = operation;
    return request;
}

// Gives an operation and its body one canonical text, so that two requests can be compared by
// content. Submit relies on this to recognise a request that is already waiting.
std::string canonicalCommand(const QString &operation, const ForumJson &body)
{
    ForumJson object = ForumJson::object();
    object["operation"] = json_util::toStd(operation);
    object["body"] = body;
    return canonicalJson(object);
}

} // namespace

ForumController::ForumController(bool ownsTransport, std::shared_ptr<PublicForumReader> reader,
                                 std::shared_ptr<ForumTransport> transport, Options options, QObject *parent)
    : QObject(parent),
      m_reader(requireService(std::move(reader), "PublicForumReader")),
      m_transport(requireService(std::move(transport), "ForumTransport")),
      m_options(std::move(options)),
      _ownsTransport(ownsTransport)
{
    requireService(m_options.random, "RandomSource");
    _custody = std::make_unique<ForumCustodyStore>(m_options.preferences, m_options.custodyChain);
    _leases = std::make_unique<ForumReferralLeases>(m_options.lifecycle, m_options.clock);
    // The baseline that _accountChanged compares with; a change signal that leaves the stamp equal
    // is ignored.
    _accountStamp = m_transport->identity();
    m_notified.signedIn = signedIn();
    connect(m_transport.get(), &ForumTransport::changed, this, &ForumController::_accountChanged);
    // The reader's own changes pass through _notify too, so a view that listens to recordsChanged
    // also hears of new pages, errors and leases.
    for (auto signal : {&PublicForumReader::busyChanged, &PublicForumReader::errorChanged,
                        &PublicForumReader::pagesChanged, &PublicForumReader::leasesChanged})
        connect(m_reader.get(), signal, this, &ForumController::_notify);
}

ForumController::~ForumController()
{
    dispose();
}

void ForumController::_notify()
{
    if (_disposed)
        return;
    // The snapshot is replaced before the first signal goes out. A slot that leads back into
    // _notify then compares with the new values and does not repeat the same change.
    const Notified before = std::exchange(m_notified, Notified{m_busy, signedIn(), m_localSaving, m_error, m_notice});
    if (before.busy != m_notified.busy)
        emit busyChanged();
    if (before.signedIn != m_notified.signedIn)
        emit signedInChanged();
    if (before.localSaving != m_notified.localSaving)
        emit localSavingChanged();
    if (before.error != m_notified.error)
        emit errorChanged();
    if (before.notice != m_notified.notice)
        emit noticeChanged();
    // Sent on each call, even when none of the five compared values differ, since drafts, pending
    // requests, profile and receipt are not part of the snapshot.
    emit recordsChanged();
}

// ---------------------------------------------------------------- queries

bool ForumController::signedIn() const
{
    return m_transport->isSignedIn();
}

AccountStamp ForumController::identity() const
{
    return m_transport->identity();
}

bool ForumController::canSignIn() const
{
    return m_transport->canSignIn();
}

bool ForumController::canBrowse(const QString &operation) const
{
    return m_reader->allows(operation);
}

bool ForumController::allows(const QString &operation) const
{
    // The scope is empty until the first scope read succeeds and again after an account change, so
    // commands are refused during those gaps.
    return m_activated && signedIn() && m_scope && m_scope->allows(operation);
}

bool ForumController::canPost() const
{
    return m_profile && m_profile->isPublic();
}

bool ForumController::owns(const ForumPost &post) const
{
    // The profile id is tested before the comparison, so a profile without an id owns no post.
    return m_profile && m_profile->profileId() && post.author().profileId() == m_profile->profileId();
}

bool ForumController::closed() const
{
    // The forum counts as closed only when nothing local needs attention as well. A leftover
    // draft, pending request or custody problem keeps it open so that the user can still reach and
    // clear that data.
    return m_reader->errorCode() == QStringLiteral("public_read_disabled") && !(signedIn() && m_activated)
           && _drafts.empty() && _pending.isEmpty() && !m_custodyUnverified && !m_custodyConflict
           && !m_unsavedChanges;
}

bool ForumController::showLocalSaving() const
{
    return signedIn() || m_localSaving || !_drafts.empty() || !_pending.isEmpty() || m_custodyUnverified
           || m_custodyConflict || m_unsavedChanges;
}

std::vector<ForumDraft>::iterator ForumController::_draft(const QString &key)
{
    // The iterator is good only until _drafts changes. Callers search again by key after an await,
    // because other calls may have edited the list meanwhile.
    return std::find_if(_drafts.begin(), _drafts.end(), [&key](const ForumDraft &d) { return d.key() == key; });
}

// ---------------------------------------------------------------- start-up and reads

QCoro::Task<> ForumController::initialize()
{
    if (_disposed)
        co_return;
    if (signedIn()) {
        QPointer<ForumController> self(this);
        // Started without being awaited, so public pages load at the same time and do not wait for
        // saved drafts or the scope read.
        startGuarded("forum private start-up", [self]() -> QCoro::Task<> {
            if (!self)
                co_return;
            QCoro::Task<> running = self->_initializePrivate();
            co_await std::move(running);
        });
    }
    // The local copy of the pointer keeps the reader alive in this coroutine's frame even if the
    // controller is destroyed during the await.
    std::shared_ptr<PublicForumReader> reader = m_reader;
    QCoro::Task<> first = reader->initialize();
    co_await std::move(first);
}

QCoro::Task<> ForumController::refresh()
{
    if (signedIn()) {
        QPointer<ForumController> self(this);
        startGuarded("forum refresh", [self]() -> QCoro::Task<> {
            if (!self)
                co_return;
            QCoro::Task<> running = self->_refreshPrivate();
            co_await std::move(running);
        });
    }
    std::shared_ptr<PublicForumReader> reader = m_reader;
    QCoro::Task<> refreshing = reader->refresh();
    co_await std::move(refreshing);
}

QCoro::Task<> ForumController::openCategory(qint64 categoryId, qint64 offset)
{
    std::shared_ptr<PublicForumReader> reader = m_reader;
    QCoro::Task<> opening = reader->openCategory(categoryId, offset);
    co_await std::move(opening);
}

QCoro::Task<> ForumController::openTopic(qint64 categoryId, qint64 topicId, qint64 offset)
{
    std::shared_ptr<PublicForumReader> reader = m_reader;
    QCoro::Task<> opening = reader->openTopic(categoryId, topicId, offset);
    co_await std::move(opening);
}

QCoro::Task<> ForumController::_initializePrivate()
{
    if (_privateStarted || _disposed)
        co_return;
    // Set before the first await, so a second call that arrives while the first is still loading
    // returns at once. It is not reset, which makes private start-up a one-time step.
    _privateStarted = true;
    QPointer<ForumController> self(this);
    try {
        QCoro::Task<> loading = _loadCustody();
        co_await std::move(loading);
    } catch (...) {
        if (!self || _disposed)
            co_return;
        qCDebug(lcForum) << "forum: saved drafts could not be read";
        // Start-up goes on after a failed load, but this flag blocks draft edits and sending until
        // the local data is cleared or reloaded.
        m_custodyUnverified = true;
        m_error = kUnverifiedText;
    }
    if (!self || _disposed)
        co_return;
    // Set even when the load failed, so later calls do not try the same read again unless they ask
    // for a reload.
    _custodyLoaded = true;
    try {
        std::shared_ptr<ForumTransport> transport = m_transport;
        QCoro::Task<> starting = transport->initialize();
        co_await std::move(starting);
    } catch (...) {
        // The scope read that follows reports its own failure.
    }
    if (!self || _disposed)
        co_return;
    QCoro::Task<> refreshing = _refreshPrivate();
    co_await std::move(refreshing);
}

QCoro::Task<> ForumController::_refreshPrivate()
{
    // A refresh before start-up becomes the start-up, which ends by calling this method again.
    // _privateStarted is true by then, so the second pass goes straight to the read.
    if (!_privateStarted) {
        QCoro::Task<> starting = _initializePrivate();
        co_await std::move(starting);
        co_return;
    }
    QPointer<ForumController> self(this);
    QCoro::Task<> reading = _read([self](qint64 generation, AccountStamp stamp) -> QCoro::Task<> {
        if (!self)
            co_return;
        QCoro::Task<> reading = self->_readScopeAndProfile(generation, stamp);
        co_await std::move(reading);
    });
    co_await std::move(reading);
}

QCoro::Task<> ForumController::_readScopeAndProfile(qint64 generation, AccountStamp stamp)
{
    QPointer<ForumController> self(this);
    QCoro::Task<ForumJson> scopeRead = _request(readRequest("scope.read"), generation, stamp);
    // The scope is read first because it decides whether the profile may be asked for. A failure
    // in the profile read leaves the new scope in place.
    const ForumJson scopeResult = co_await std::move(scopeRead);
    if (!self)
        co_return;
    m_scope = ForumScope::parse(scopeResult);
    m_activated = true;
    if (!m_scope->allows(QStringLiteral("profile.read"))) {
        // Without permission to read it, an older profile must not linger, since canPost and owns
        // would go on answering from it.
        m_profile.reset();
        co_return;
    }
    QCoro::Task<ForumJson> profileRead = _request(readRequest("profile.read"), generation, stamp);
    const ForumJson profileResult = co_await std::move(profileRead);
    if (!self)
        co_return;
    m_profile = ForumProfile::parse(profileResult);
}

// Frames a private read with the busy flag, the error text and the session check. A call made
// while signed out or while a read or command is running is dropped, not queued.
QCoro::Task<> ForumController::_read(ReadStep step)
{
    if (_disposed || m_busy || !signedIn())
        co_return;
    QPointer<ForumController> self(this);
    // Noted before the await and compared afterwards. If a read starts at generation 4 and the
    // account changes, the counter becomes 5, and the late result or error touches neither the
    // message nor the busy flag.
    const qint64 generation = _generation;
    const AccountStamp stamp = identity();
    m_busy = true;
    m_error.reset();
    _notify();
    try {
        // The step is held by value in this coroutine's frame, so its captures stay alive for the
        // whole await.
        QCoro::Task<> running = step(generation, stamp);
        co_await std::move(running);
    } catch (const ForumFailure &refused) {
        if (self && _current(generation, stamp)) {
            _leases->suppressAll();
            m_error = refused.userMessage();
            // Only this code withdraws the scope and profile. Other refusals and network failures
            // keep the last ones read, so a brief outage does not take away what the user may do.
            if (refused.code() == QLatin1String("forum_not_activated")) {
                m_activated = false;
                m_scope.reset();
                m_profile.reset();
            }
        }
    } catch (...) {
        if (self && _current(generation, stamp)) {
            _leases->suppressAll();
            m_error = kUnreachableText;
        }
    }
    // A stale read must not clear the flag: _accountChanged has already done so, and a newer read
    // may hold it by now.
    if (self && _current(generation, stamp)) {
        m_busy = false;
        _notify();
    }
}

bool ForumController::_current(qint64 generation, const AccountStamp &stamp) const
{
    // The generation catches changes that this controller has handled, and the stamp catches an
    // identity that has moved on before the change signal was handled.
    return !_disposed && _generation == generation && identity() == stamp && signedIn();
}

void ForumController::_check(qint64 generation, const AccountStamp &stamp) const
{
    if (!_current(generation, stamp))
        throw failure("session_changed");
}

QCoro::Task<ForumJson> ForumController::_request(ForumJson request, qint64 generation, AccountStamp stamp)
{
    _leases->beginRead();
    QPointer<ForumController> self(this);
    std::shared_ptr<ForumTransport> transport = m_transport;
    // Taken from the request so that the envelope is read against the operation that was actually
    // sent.
    const QString operation = json_util::toQString(request.at("operation").get<std::string>());
    QCoro::Task<ForumJson> exchanged = transport->forumRequest(copyForumMap(request));
    const ForumJson answer = co_await std::move(exchanged);
    if (!self)
        throw failure("session_changed");
    // The session is checked before the envelope is read, so an answer meant for the previous
    // account is discarded whatever it says.
    _check(generation, stamp);
    co_return forum_wire::readForumEnvelope(answer, operation);
}

void ForumController::_accountChanged()
{
    const AccountStamp now = identity();
    if (now == _accountStamp)
        return;
    _accountStamp = now;
    // Raised before the cancellation, so anything that resumes because its request was cancelled
    // already finds itself out of date.
    ++_generation;
    m_transport->cancelForumRequests();
    _leases->clear();
    // What belonged to the old account is dropped. Drafts and pending requests stay, because each
    // records its owner, and submit and checkReceipt compare that owner with the current account.
    m_scope.reset();
    m_profile.reset();
    m_receipt.reset();
    _recentBlocks.clear();
    // The interrupted read or command will not clear this flag itself, and the refresh below would
    // be dropped if it stayed set.
    m_busy = false;
    m_error.reset();
    m_notice.reset();
    m_activated = true;
    _notify();
    if (signedIn() && !_disposed) {
        // Deferred to the event loop so that the refresh starts after the transport has finished
        // emitting its signal. With this object as context, the call is dropped if the controller
        // is destroyed first.
        QTimer::singleShot(0, this, [this]() {
            QPointer<ForumController> self(this);
            startGuarded("forum refresh after an account change", [self]() -> QCoro::Task<> {
                if (!self || self->_disposed)
                    co_return;
                QCoro::Task<> running = self->_refreshPrivate();
                co_await std::move(running);
            });
        });
    }
}

QCoro::Task<> ForumController::signIn()
{
    QPointer<ForumController> self(this);
    // The latest call wins: an earlier one sees a higher count when it resumes and leaves without
    // touching the state.
    const qint64 request = ++_signInRequests;
    qint64 attempt = m_transport->forumSignInIdentity();
    const AccountStamp stamp = identity();
    std::shared_ptr<ForumTransport> transport = m_transport;
    bool failed = false;
    try {
        // Drafts are saved before sign-in begins, and a failed save stops it, so work is not put
        // at risk by leaving for the sign-in.
        QCoro::Task<> saving = _save();
        co_await std::move(saving);
    } catch (...) {
        failed = true;
    }
    if (!self || _disposed || !(identity() == stamp) || _signInRequests != request)
        co_return;
    if (!failed) {
        try {
            QCoro::Task<bool> signing = transport->beginForumSignIn();
            // Read again because the call above has already started, and starting may give the
            // transport a new attempt identity. The check after the await must compare with this
            // attempt, not the one before it.
            attempt = transport->forumSignInIdentity();
            failed = !(co_await std::move(signing));
        } catch (...) {
            failed = true;
        }
    }
    // The account stamp is left out here, unlike in the check before, since a successful sign-in
    // is expected to change it.
    if (!self || _disposed || _signInRequests != request || transport->forumSignInIdentity() != attempt)
        co_return;
    if (failed)
        m_error = kSignInText;
    _notify();
    if (signedIn()) {
        QCoro::Task<> refreshing = _refreshPrivate();
        co_await std::move(refreshing);
    }
}

void ForumController::dispose()
{
    if (_disposed)
        return;
    // Set first, so _notify stays silent and _current is false for whatever the following steps
    // set off. A second call, such as the destructor's, returns at once.
    _disposed = true;
    _leases->dispose();
    disconnect(m_reader.get(), nullptr, this, nullptr);
    m_reader->dispose();
    ++_generation;
    m_transport->cancelForumRequests();
    disconnect(m_transport.get(), nullptr, this, nullptr);
    // The reader is disposed in either case, but a transport that the controller does not own is
    // only cancelled and disconnected, so its other users can go on.
    if (_ownsTransport)
        m_transport->dispose();
}

// ---------------------------------------------------------------- drafts and local data

void ForumController::_dirty()
{
    // Must be called for each change to the drafts or pending requests, because _save uses the
    // count to tell whether more was changed while it was writing.
    ++_localChanges;
    m_unsavedChanges = true;
}

QCoro::Task<> ForumController::_save()
{
    // With local saving off this is a silent success, and the unsaved flag stays as it was.
    if (!m_localSaving)
        co_return;
    QPointer<ForumController> self(this);
    const qint64 noted = _localChanges;
    try {
        QCoro::Task<> saving = _custody->save(_drafts, _pending);
        co_await std::move(saving);
    } catch (const ForumCustodyConflict &) {
        if (self)
            m_custodyConflict = true;
        throw;
    }
    // If the count was 7 when writing began and an edit made it 8, the stored copy lacks that
    // edit, so the unsaved flag stays set.
    if (self && _localChanges == noted)
        m_unsavedChanges = false;
}

QCoro::Task<> ForumController::_loadCustody(bool reload)
{
    // A caller that arrives during a load waits for that one and shares its result or exception,
    // even if it asked for a reload.
    if (_custodyLoad) {
        Completion<void> running = *_custodyLoad;
        QCoro::Task<> waiting = running.wait();
        co_await std::move(waiting);
        co_return;
    }
    if (_disposed || (_custodyLoaded && !reload))
        co_return;
    Completion<void> load;
    // Published before the load starts, so a call made while it runs joins it instead of starting
    // a second.
    _custodyLoad = load;
    QPointer<ForumController> self(this);
    completeFrom<void>(_runCustodyLoad(), load);
    // Only one load runs at a time, so the one held is this one.
    try {
        QCoro::Task<> waiting = load.wait();
        co_await std::move(waiting);
    } catch (...) {
        if (self)
            _custodyLoad.reset();
        throw;
    }
    if (self)
        _custodyLoad.reset();
}

QCoro::Task<> ForumController::_runCustodyLoad()
{
    QPointer<ForumController> self(this);
    QCoro::Task<std::optional<ForumCustodyData>> loading = _custody->load();
    const std::optional<ForumCustodyData> data = co_await std::move(loading);
    if (!self || _disposed)
        co_return;
    // Memory is replaced as a whole and only after a successful read, so a failed load leaves the
    // current drafts alone while a reload discards edits that were not saved.
    _drafts = data ? data->drafts : std::vector<ForumDraft>{};
    _pending = data ? data->pending : QList<ForumPending>{};
    // Stored data is itself the sign that saving was turned on; when none exists, saving is off.
    m_localSaving = data.has_value();
    _custodyLoaded = true;
}

QCoro::Task<> ForumController::updateDraft(QString key, QString operation, ForumJson body)
{
    const std::optional<QString> account = _forumAccountId();
    if (_disposed || !_custodyLoaded || _clearing || !signedIn() || !account || m_custodyUnverified)
        throw failure("local_custody_failed");
    // Checked under the draft rules here; prepareDirect checks the body again against the scope
    // before it can be sent.
    validateForumBody(operation, body, {.draft = true});
    auto existing = _draft(key);
    // A draft tied to a request is frozen until its receipt is final, so its text cannot drift
    // from what was sent.
    if (existing != _drafts.end() && existing->pendingId())
        throw failure("invalid_forum_request");
    // The limit applies to new keys only; a full list can still be edited.
    if (existing == _drafts.end() && _drafts.size() >= size_t(ForumCustodyStore::kMaxDrafts))
        throw failure("local_custody_failed");
    _dirty();
    // An edit keeps the first owner and raises the revision. A command prepared at revision 3 is
    // refused by submit once an edit has made it 4, so the user cannot send text other than what
    // was reviewed.
    if (existing != _drafts.end()) {
        *existing = ForumDraft(key, operation, existing->owner(), body, existing->revision() + 1);
    } else {
        _drafts.push_back(ForumDraft(key, operation, *account, body, 1));
    }
    _notify();
    QPointer<ForumController> self(this);
    try {
        QCoro::Task<> saving = _save();
        co_await std::move(saving);
    } catch (...) {
        if (self) {
            // The edit stays in memory although it was not stored, so the user can try again
            // without retyping it.
            m_error = kDraftNotSavedText;
            _notify();
        }
        throw;
    }
}

QCoro::Task<> ForumController::discardDraft(QString key)
{
    auto existing = _draft(key);
    if (existing == _drafts.end() || existing->pendingId())
        co_return;
    // Kept as an index because the iterator does not survive the erase.
    const auto position = existing - _drafts.begin();
    const ForumDraft removed = *existing;
    _drafts.erase(existing);
    _dirty();
    QPointer<ForumController> self(this);
    try {
        QCoro::Task<> saving = _save();
        co_await std::move(saving);
    } catch (...) {
        if (self) {
            // The draft returns to its old place unless the key was used again during the save.
            // The place is capped by the list's size: for position 3 with two drafts left, it goes
            // to the end.
            if (_draft(key) == _drafts.end())
                _drafts.insert(_drafts.begin() + std::min<std::ptrdiff_t>(position, _drafts.size()), removed);
            _notify();
        }
        throw;
    }
    if (self)
        _notify();
}

QCoro::Task<> ForumController::enableLocalSaving()
{
    if (m_custodyUnverified)
        throw failure("local_custody_failed");
    QPointer<ForumController> self(this);
    try {
        QCoro::Task<> loading = _loadCustody();
        co_await std::move(loading);
        if (!self || _disposed)
            co_return;
        const qint64 noted = _localChanges;
        // Writes to the store directly, since _save does nothing until saving is on. The flag is
        // raised only after this first write has succeeded.
        QCoro::Task<> first = _custody->save(_drafts, _pending);
        co_await std::move(first);
        if (!self || _disposed)
            co_return;
        m_localSaving = true;
        // An edit made during the first write saw saving still off and was not stored, so a
        // changed count leads to a second write.
        m_unsavedChanges = _localChanges != noted;
        if (m_unsavedChanges) {
            QCoro::Task<> again = _save();
            co_await std::move(again);
            if (!self)
                co_return;
        }
        _notify();
    } catch (const ForumCustodyConflict &) {
        if (self) {
            m_custodyConflict = true;
            _notify();
        }
        throw;
    } catch (const ForumFailure &) {
        throw;
    } catch (...) {
        throw failure("local_custody_failed");
    }
}

QCoro::Task<> ForumController::clearLocalData()
{
    if (m_busy || _clearing)
        co_return;
    _clearing = true;
    const bool wasSaving = m_localSaving;
    // Turned off for the duration so that a _save from elsewhere cannot write the old drafts back
    // while the store is being cleared. The failure paths put the earlier value back.
    m_localSaving = false;
    QPointer<ForumController> self(this);
    if (!_custodyLoaded) {
        try {
            QCoro::Task<> loading = _loadCustody();
            co_await std::move(loading);
        } catch (...) {
            // Unreadable data does not stop the clearing, which is one of the ways out of that
            // state.
            if (self)
                m_custodyUnverified = true;
        }
    }
    if (!self)
        co_return;
    if (_disposed) {
        _clearing = false;
        co_return;
    }
    try {
        QCoro::Task<> clearing = _custody->clear();
        co_await std::move(clearing);
        if (!self)
            co_return;
        if (_disposed) {
            _clearing = false;
            co_return;
        }
        // Memory is emptied only after the store has been cleared, so a failure leaves the drafts
        // on screen as they were.
        _drafts.clear();
        _pending.clear();
        _custodyLoaded = true;
        m_localSaving = false;
        m_custodyUnverified = false;
        m_custodyConflict = false;
        m_unsavedChanges = false;
        ++_localChanges;
        ++m_localGeneration;
        m_error.reset();
        m_notice = kClearedText;
        _notify();
    } catch (const ForumCustodyConflict &) {
        if (!self)
            co_return;
        m_localSaving = wasSaving;
        m_custodyConflict = true;
        m_error = kConflictText;
        _notify();
    } catch (...) {
        if (!self)
            co_return;
        m_localSaving = wasSaving;
        m_error = kNotClearedText;
        _notify();
    }
    _clearing = false;
}

QCoro::Task<> ForumController::reloadLocalData()
{
    if (m_busy || _disposed || _clearing)
        co_return;
    QPointer<ForumController> self(this);
    // A failed reload passes to the caller before any flag below is reset, so the conflict or
    // unverified state goes on blocking sends.
    QCoro::Task<> loading = _loadCustody(true);
    co_await std::move(loading);
    if (!self || _disposed)
        co_return;
    m_unsavedChanges = false;
    m_custodyUnverified = false;
    m_custodyConflict = false;
    ++_localChanges;
    ++m_localGeneration;
    m_error.reset();
    m_notice = kReloadedText;
    _notify();
}

// ---------------------------------------------------------------- commands and receipts

ForumPreparedCommand ForumController::prepareDirect(const QString &operation, const ForumJson &body,
                                                    std::optional<QString> draftKey, std::optional<qint64> draftRevision)
{
    const std::optional<QString> account = _forumAccountId();
    if (m_busy || !allows(operation) || !isForumCommandOperation(operation) || !account)
        throw failure("operation_outside_scope");
    // A profile may exist without being public; creating topics and replying need a public one.
    if ((operation == QLatin1String("topic.create") || operation == QLatin1String("topic.reply")) && !canPost())
        throw failure("public_confirmation_required");
    if (operation.startsWith(QLatin1String("profile."))) {
        if (m_profile) {
            const QString availability = m_profile->availability();
            if (availability == QLatin1String("deleted") || availability == QLatin1String("suspended")
                || availability == QLatin1String("unavailable"))
                throw failure("actor_unavailable");
        }
        // Profile changes must name the revision they were based on, as a string equal to the one
        // last read. If the body says "4" and the profile is at "5", the command is refused here
        // without a request.
        const auto expected = body.find("expected_revision");
        if (!m_profile || !m_profile->revision() || expected == body.end() || !expected->is_string()
            || json_util::toQString(expected->get<std::string>()) != *m_profile->revision())
            throw failure("profile_conflict_or_unavailable");
    }
    validateForumBody(operation, body, {.scope = &*m_scope});
    ForumPreparedCommand command;
    command.m_operation = operation;
    command.m_accountId = *account;
    // Ties the command to the session in which it was reviewed; submit refuses it under any other.
    command.m_accountStamp = identity();
    command.m_body = copyForumMap(body);
    command.m_draftKey = std::move(draftKey);
    command.m_draftRevision = draftRevision;
    return command;
}

ForumPreparedCommand ForumController::prepare(const QString &draftKey)
{
    const auto draft = _draft(draftKey);
    if (draft == _drafts.end() || draft->pendingId())
        throw failure("invalid_forum_request");
    return prepareDirect(draft->operation(), draft->body(), draftKey, draft->revision());
}

QCoro::Task<> ForumController::submit(ForumPreparedCommand command)
{
    if (_disposed || m_busy)
        co_return;
    // Sending depends on a stored copy: without it, a request whose answer was lost could not be
    // checked by its id after a restart.
    if (!m_localSaving || m_custodyUnverified || m_custodyConflict || _clearing)
        throw failure("local_custody_required");
    const std::optional<QString> account = _forumAccountId();
    if (!(command.accountStamp() == identity()) || !account || command.accountId() != *account || !signedIn())
        throw failure("session_changed");
    if (command.draftKey()) {
        const auto draft = _draft(*command.draftKey());
        if (draft == _drafts.end() || draft->revision() != command.draftRevision())
            throw failure("session_changed");
    }
    // Called for its checks alone and the result dropped, because the scope, the profile or the
    // busy state may have changed since the command was prepared.
    prepareDirect(command.operation(), command.body(), command.draftKey(), command.draftRevision());

    const std::string identical = canonicalCommand(command.operation(), command.body());
    for (const ForumPending &stored : _pending) {
        // The same content is already waiting for this owner, so its receipt is asked for instead.
        // This keeps a repeated press from creating a second post under a new id.
        if (stored.owner() == *account && canonicalCommand(stored.operation(), stored.body()) == identical) {
            QCoro::Task<> checking = checkReceipt(stored.id());
            co_await std::move(checking);
            co_return;
        }
    }
    if (_pending.size() >= ForumCustodyStore::kMaxPending)
        throw failure("local_custody_failed");

    const ForumPending request(command.body(), command.draftKey(), forumRequestId(*m_options.random),
                               command.operation(), *account);
    QPointer<ForumController> self(this);
    const qint64 generation = _generation;
    // Raised before the save is awaited, so a second submit cannot enter while the first is being
    // stored.
    m_busy = true;
    _notify();
    _dirty();
    _pending.append(request);
    std::optional<ForumDraft> previousDraft;
    if (command.draftKey()) {
        auto draft = _draft(*command.draftKey());
        // Kept whole so that a failed save can undo the link to the request. The draft's revision
        // does not change here, as its text has not.
        previousDraft = *draft;
        *draft = ForumDraft(draft->key(), draft->operation(), request.owner(), draft->body(), draft->revision(),
                            request.id());
    }
    try {
        QCoro::Task<> saving = _save();
        co_await std::move(saving);
    } catch (...) {
        if (!self)
            throw failure("local_custody_failed");
        // Nothing has been sent yet, so the request is withdrawn and the draft is released for
        // editing.
        _pending.removeIf([&request](const ForumPending &p) { return p.id() == request.id(); });
        if (previousDraft) {
            auto draft = _draft(previousDraft->key());
            // The draft is restored only if it still carries this request's id, so a change made
            // during the save is not overwritten.
            if (draft != _drafts.end() && draft->pendingId() == request.id())
                *draft = *previousDraft;
        }
        if (!_disposed && _generation == generation) {
            m_busy = false;
            _notify();
        }
        throw failure("local_custody_failed");
    }
    if (!self)
        throw failure("session_changed");
    // The request is already stored under its owner and is left there unsent; its status can be
    // checked when that account is signed in again.
    if (_disposed || !(identity() == command.accountStamp()) || _forumAccountId() != account) {
        _notify();
        throw failure("session_changed");
    }
    // _command leaves at once when the flag is set, so it is lowered just before the call. There
    // is no await in between for other work to slip into.
    m_busy = false;
    QCoro::Task<> sending = _command(request, QStringLiteral("command"));
    co_await std::move(sending);
}

QCoro::Task<> ForumController::checkReceipt(QString requestId)
{
    const auto stored = std::find_if(_pending.cbegin(), _pending.cend(),
                                     [&requestId](const ForumPending &p) { return p.id() == requestId; });
    const std::optional<QString> account = _forumAccountId();
    if (stored == _pending.cend() || !account || stored->owner() != *account || !signedIn())
        throw failure("session_changed");
    if (!allows(stored->operation()))
        throw failure("operation_outside_scope");
    validateForumBody(stored->operation(), stored->body(), {.scope = &*m_scope});
    // Copied out of the list, since the entry may be moved or removed while the receipt is
    // awaited.
    const ForumPending request = *stored;
    QCoro::Task<> checking = _command(request, QStringLiteral("receipt"));
    co_await std::move(checking);
}

// Sends a stored request or asks for its receipt, depending on the mode, and applies the answer
// the same way in both cases. Errors end as a message and not as an exception, because the request
// is kept and can be checked later.
QCoro::Task<> ForumController::_command(ForumPending request, QString mode)
{
    if (_disposed || m_busy)
        co_return;
    QPointer<ForumController> self(this);
    const qint64 generation = _generation;
    const AccountStamp stamp = identity();
    m_busy = true;
    m_error.reset();
    m_notice.reset();
    m_receipt.reset();
    _notify();

    try {
        QCoro::Task<ForumJson> exchanged = _request(request.request(mode), generation, stamp);
        const ForumJson answer = co_await std::move(exchanged);
        if (!self)
            co_return;
        _dirty();
        if (!m_scope)
            throw failure("forum_unavailable");
        const ForumReceipt receipt = ForumReceipt::parse(answer, request.id(), request.operation(), request.body());
        const auto index = std::find_if(_pending.cbegin(), _pending.cend(),
                                        [&request](const ForumPending &p) { return p.id() == request.id(); })
                           - _pending.cbegin();
        // A final state ends the request. Completed also removes its draft; rejected frees the
        // draft without a pending id and raises its revision, say from 5 to 6, so it can be edited
        // and must be prepared again.
        if (receipt.terminal()) {
            _pending.removeIf([&request](const ForumPending &p) { return p.id() == request.id(); });
            if (request.draftKey()) {
                auto draft = _draft(*request.draftKey());
                if (draft != _drafts.end() && draft->pendingId() == request.id()) {
                    if (receipt.state() == QLatin1String("completed"))
                        _drafts.erase(draft);
                    else
                        *draft = ForumDraft(draft->key(), draft->operation(), draft->owner(), draft->body(),
                                            draft->revision() + 1);
                }
            }
            m_receipt = receipt;
            // A terminal receipt carries a result, which is why this is read without a test;
            // pending and unknown have none.
            const ForumJson &result = *receipt.result();
            if (receipt.state() == QLatin1String("rejected")) {
                m_error = forumFailureMessage(json_util::toQString(result.at("error").get<std::string>()));
            } else {
                // A completed profile operation answers with the new profile, so it is adopted
                // here without another read, and the next change can name its revision.
                if (request.operation().startsWith(QLatin1String("profile.")))
                    m_profile = ForumProfile::parse(result, {.allowAssertions = false});
                const ForumJson body = request.body();
                if (request.operation() == QLatin1String("user.block"))
                    _recentBlocks.insert(json_util::toQString(body.at("profile_id").get<std::string>()));
                if (request.operation() == QLatin1String("user.unblock"))
                    _recentBlocks.remove(json_util::toQString(body.at("profile_id").get<std::string>()));
                m_notice = forumCompletedNotice(request.operation(), result);
            }
        } else {
            // The entry may have gone during the await, in which case the index equals the list's
            // size and there is nothing to update.
            if (index < _pending.size())
                _pending[index] = _pending[index].withState(receipt.state());
            m_notice = kNotYetText;
        }
        // Guarded separately so that a failed write is not reported as an unconfirmed outcome when
        // the forum has in fact answered.
        try {
            QCoro::Task<> saving = _save();
            co_await std::move(saving);
        } catch (...) {
            if (!self)
                co_return;
            const bool stillStored = std::any_of(_pending.cbegin(), _pending.cend(),
                                                 [&request](const ForumPending &p) { return p.id() == request.id(); });
            // The stored copy still lists the request, so it is put back in memory to match, and
            // its receipt can be asked for again.
            if (receipt.terminal() && !stillStored)
                _pending.append(request);
            if (_current(generation, stamp))
                m_error = receipt.terminal() ? kConfirmedNotStoredText : kUnresolvedNotStoredText;
        }
        if (!self)
            co_return;
        // If the session changed during the save, this throws into the handler below, which then
        // finds the session out of date and writes no message.
        _check(generation, stamp);
    } catch (...) {
        // Reached when the exchange fails or its answer cannot be read. The request was not
        // removed, so the user is told to check it and not to send it again.
        if (self && _current(generation, stamp))
            m_error = kUnconfirmedText;
    }
    if (self && _current(generation, stamp)) {
        m_busy = false;
        _notify();
    }
}
