#include "screens/referrals/referrals_screen_state.h"

#include "services/referrals/public_referral_consent.h"
#include "utils/guarded_start.h"
#include "utils/log.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

const QString kEnterCode = QStringLiteral("Enter the 64-character invitation code.");
const QString kAccountChanged = QStringLiteral("Your account changed. Review the invitation again.");
const QString kShareFailed = QStringLiteral("Sharing could not open. You can copy the invitation code.");
const QString kCopied = QStringLiteral("Invitation code copied. Share it with someone creating a new Tamsel account.");

const QString kReplaceTitle = QStringLiteral("Replace this invitation?");
const QStringList kReplaceTexts{
    QStringLiteral("The previous code and any pending claim will stop working. A qualified slot stays used.")};
const QString kReplaceConfirm = QStringLiteral("Replace invitation");
const QString kAcceptTitle = QStringLiteral("Accept this invitation?");
const QStringList kAcceptTexts{
    QStringLiteral("Confirm for the Tamsel account currently signed in. Only a new app account created after this "
                   "invitation can qualify. Each account can accept one inviter."),
    QStringLiteral("Your inviter sees Joined and Qualified recognition, without your name or private history."),
    QStringLiteral("Sharing ongoing activity is a separate, optional setting.")};
const QString kAcceptConfirm = QStringLiteral("Accept invitation");

struct SlotLook {
    const char *label;
    const char *icon;
};

SlotLook lookOf(const QString &milestone)
{
    if (milestone == QLatin1String("invited"))
        return {"Invited", "mail_outline"};
    if (milestone == QLatin1String("joined"))
        return {"Joined", "person_add"};
    if (milestone == QLatin1String("qualified"))
        return {"Qualified", "verified"};
    return {"Available", "add_circle_outline"};
}

// A multiple-choice record for the question view. The server never sends
// the right answer, and the page never reveals one.
QuestionPtr recordOf(const ReferralQuestion &question)
{
    OrderedJson json = OrderedJson::object();
    json["id"] = question.questionId();
    json["type"] = "mcq";
    json["category"] = "referral";
    json["question"] = question.question().toStdString();
    OrderedJson options = OrderedJson::array();
    for (const QString &option : question.options())
        options.push_back(option.toStdString());
    json["options"] = std::move(options);
    return Question::tryFromJson(json);
}

} // namespace

ReferralsScreenState::ReferralsScreenState(QObject *parent) : QObject(parent), m_slots(this), m_questions(this)
{
    m_clock.setInterval(5000);
    connect(&m_clock, &QTimer::timeout, this, &ReferralsScreenState::tick);
}

ReferralsScreenState::~ReferralsScreenState()
{
    m_clock.stop();
    if (m_prompt)
        m_prompt->setValue(false);
}

void ReferralsScreenState::setReferrals(ReferralController *controller)
{
    if (m_controller == controller)
        return;
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    _subscribe();
    emit servicesChanged();
    _changed();
}

void ReferralsScreenState::setLink(ReferralsLink *link)
{
    if (m_link == link)
        return;
    if (m_consent)
        disconnect(m_consent, nullptr, this, nullptr);
    m_link = link;
    m_consent = link ? link->consent() : nullptr;
    _subscribe();
    emit servicesChanged();
    _changed();
}

void ReferralsScreenState::setLifecycle(AppLifecycle *lifecycle)
{
    if (m_lifecycle == lifecycle)
        return;
    if (m_lifecycle)
        disconnect(m_lifecycle, nullptr, this, nullptr);
    m_lifecycle = lifecycle;
    if (m_lifecycle)
        connect(m_lifecycle, &AppLifecycle::stateChanged, this, &ReferralsScreenState::_onLifecycle);
    emit servicesChanged();
}

void ReferralsScreenState::_subscribe()
{
    if (m_controller) {
        disconnect(m_controller, nullptr, this, nullptr);
        for (auto signal : {&ReferralController::busyChanged, &ReferralController::availableChanged,
                            &ReferralController::signedInChanged, &ReferralController::canSignInChanged,
                            &ReferralController::errorChanged, &ReferralController::awaitingConfirmationChanged,
                            &ReferralController::canSubmitChanged, &ReferralController::snapshotChanged,
                            &ReferralController::quizChanged})
            connect(m_controller, signal, this, &ReferralsScreenState::_changed);
    }
    if (m_consent) {
        disconnect(m_consent, nullptr, this, nullptr);
        connect(m_consent, &PublicReferralConsentController::changed, this, &ReferralsScreenState::_changed);
    }
}

void ReferralsScreenState::start()
{
    if (m_started)
        return;
    m_started = true;
    // Two tasks, the consent's first.
    QPointer<PublicReferralConsentController> consent(m_consent);
    QPointer<ReferralController> controller(m_controller);
    if (consent) {
        QTimer::singleShot(0, this, [consent] {
            startGuarded("referral consent initialisation", [consent]() -> QCoro::Task<> {
                if (!consent)
                    co_return;
                QCoro::Task<> initializing = consent->initialize();
                co_await std::move(initializing);
            });
        });
    }
    if (controller) {
        QTimer::singleShot(0, this, [controller] {
            startGuarded("referral initialisation", [controller]() -> QCoro::Task<> {
                if (!controller)
                    co_return;
                QCoro::Task<> initializing = controller->initialize();
                co_await std::move(initializing);
            });
        });
    }
    _syncClock();
}

void ReferralsScreenState::_onLifecycle(AppLifecycleState state)
{
    if (state != AppLifecycleState::resumed)
        return;
    QPointer<ReferralController> controller(m_controller);
    QPointer<PublicReferralConsentController> consent(m_consent);
    startGuarded("referral refresh on resume", [controller, consent]() -> QCoro::Task<> {
        if (controller) {
            QCoro::Task<> refreshing = controller->refresh();
            co_await std::move(refreshing);
        }
        if (consent) {
            QCoro::Task<> refreshing = consent->refresh();
            co_await std::move(refreshing);
        }
    });
}

void ReferralsScreenState::_changed()
{
    _syncClock();
    _rebuild();
    emit changed();
}

void ReferralsScreenState::_syncClock()
{
    if (m_controller && m_controller->attempt() && !m_controller->attemptExpired()) {
        if (!m_clock.isActive())
            m_clock.start();
    } else {
        m_clock.stop();
    }
}

void ReferralsScreenState::tick()
{
    _rebuild();
    emit changed();
    if (!m_controller || !m_controller->attempt() || m_controller->attemptExpired()) {
        m_clock.stop();
        emit changed();
    }
}

void ReferralsScreenState::_rebuild()
{
    QList<ReferralSlotRow> slotRows;
    if (hasSnapshot()) {
        for (const ReferralSlot &slot : m_controller->snapshot()->slotList()) {
            ReferralSlotRow row;
            row.slot = slot.slot();
            row.milestone = slot.milestone();
            const SlotLook look = lookOf(slot.milestone());
            row.title = QStringLiteral("Slot %1: %2").arg(slot.slot()).arg(QLatin1String(look.label));
            row.iconName = QLatin1String(look.icon);
            row.tone = slot.milestone();
            if (slot.expiresOn())
                row.expiryLine = QStringLiteral("Pending invitation expires ") + *slot.expiresOn()
                                 + QStringLiteral(" (UTC).");
            if (slot.activity())
                row.activityLine = *slot.activity() == QLatin1String("active_this_week")
                                       ? QStringLiteral("Recorded referral visit this week")
                                       : QStringLiteral("No referral visit recorded this week");
            if (slot.milestone() != QLatin1String("qualified"))
                row.changeLabel = slot.milestone() == QLatin1String("empty") ? QStringLiteral("Create invitation")
                                                                             : QStringLiteral("Replace invitation");
            row.revocable = slot.milestone() != QLatin1String("empty") && slot.milestone() != QLatin1String("qualified");
            row.code = slot.invitationId().value_or(QString());
            slotRows << row;
        }
    }
    m_slots.setItems(std::move(slotRows));

    QList<ReferralQuestionRow> questionRows;
    if (m_controller && m_controller->attempt()) {
        const auto &attempt = *m_controller->attempt();
        const QList<ReferralQuestion> &questions = attempt.questions();
        QHash<qint64, QuestionPtr> records;
        for (int i = 0; i < questions.size(); ++i) {
            const ReferralQuestion &question = questions.at(i);
            QuestionPtr record = m_questionRecords.value(question.questionId());
            // A resumed attempt keeps its records; a changed question gets a new one.
            if (!record || record->question != question.question() || record->options != question.options())
                record = recordOf(question);
            if (!record)
                continue;
            records.insert(question.questionId(), record);
            ReferralQuestionRow row;
            row.position = i;
            row.heading = QStringLiteral("Question %1 of 5").arg(i + 1);
            row.question = QuestionRef(record);
            const auto &chosen = m_controller->answers();
            if (chosen.contains(i))
                row.chosen = chosen.value(i);
            questionRows << row;
        }
        m_questionRecords = std::move(records);
    } else {
        m_questionRecords.clear();
    }
    m_questions.setItems(std::move(questionRows));
}

// ---------------------------------------------------------------- what shows

QString ReferralsScreenState::accountMode() const
{
    if (!m_controller)
        return QStringLiteral("unavailable");
    if (m_controller->signedIn())
        return QStringLiteral("signedIn");
    if (m_controller->canSignIn())
        return QStringLiteral("signIn");
    return QStringLiteral("noSignIn");
}

QString ReferralsScreenState::accountLine() const
{
    const QString mode = accountMode();
    if (mode == QLatin1String("unavailable"))
        return QStringLiteral("Referrals are unavailable here.");
    if (mode == QLatin1String("signIn"))
        return QStringLiteral("Sign in or create your free account to view your slots or accept an invitation. "
                              "Your public invitation code stays in this form during sign-in.");
    if (mode == QLatin1String("noSignIn"))
        return QStringLiteral("Referrals are not available on this device.");
    return {};
}

bool ReferralsScreenState::locked() const
{
    return !m_controller || m_controller->busy() || m_controller->error() || m_controller->awaitingConfirmation();
}

bool ReferralsScreenState::showsErrorArea() const
{
    return m_controller && (m_controller->error() || m_controller->awaitingConfirmation());
}

QString ReferralsScreenState::errorLine() const
{
    if (!showsErrorArea())
        return {};
    if (m_controller->error())
        return *m_controller->error();
    return QStringLiteral("An earlier request still needs confirmation. Retry that same request before starting "
                          "another action.");
}

bool ReferralsScreenState::showsStaleLine() const
{
    return showsErrorArea() && hasSnapshot();
}

QString ReferralsScreenState::retryLabel() const
{
    return pendingRequest() ? QStringLiteral("Retry same request") : QStringLiteral("Try again");
}

bool ReferralsScreenState::showsLoadButton() const
{
    return showsProgramme() && !hasSnapshot() && !m_controller->busy() && !m_controller->error();
}

bool ReferralsScreenState::showsIneligible() const
{
    return showsProgramme() && hasSnapshot() && !m_controller->snapshot()->receivedMilestone()
           && !m_controller->snapshot()->recipientEligible();
}

bool ReferralsScreenState::showsReceived() const
{
    return showsProgramme() && hasSnapshot() && m_controller->snapshot()->receivedMilestone().has_value();
}

QString ReferralsScreenState::receivedStatus() const
{
    if (!showsReceived())
        return {};
    const QString milestone = *m_controller->snapshot()->receivedMilestone();
    if (milestone == QLatin1String("qualified"))
        return QStringLiteral("Your referral qualified. Thank you for returning.");
    if (milestone == QLatin1String("revoked"))
        return QStringLiteral("Your invitation was revoked or replaced. It cannot qualify.");
    if (milestone == QLatin1String("expired"))
        return QStringLiteral("Your invitation expired before qualification.");
    return m_controller->snapshot()->quizCompleted()
               ? QStringLiteral("Your quiz is recorded. Return on a later UTC day before the invitation expires.")
               : QStringLiteral("Your invitation is accepted. Complete the five-question quiz to continue.");
}

QString ReferralsScreenState::recordedLine() const
{
    if (!showsReceived() || !m_controller->correctCount())
        return {};
    return QStringLiteral("Quiz recorded: %1 of 5 correct. Your regular quiz progress and score stay unchanged.")
        .arg(*m_controller->correctCount());
}

bool ReferralsScreenState::showsQuizControls() const
{
    return showsReceived() && *m_controller->snapshot()->receivedMilestone() == QLatin1String("joined")
           && !m_controller->snapshot()->quizCompleted();
}

QString ReferralsScreenState::deadlineLine() const
{
    if (!hasAttempt())
        return {};
    return QStringLiteral("Server deadline: ")
           + m_controller->attempt()->expiresAt().toUTC().toString(Qt::ISODateWithMs);
}

void ReferralsScreenState::setCodeText(const QString &text)
{
    const QString kept = filterCode(text);
    if (kept == m_codeText)
        return;
    m_codeText = kept;
    emit codeTextChanged();
}

QString ReferralsScreenState::filterCode(const QString &text)
{
    QString kept;
    for (const QChar c : text) {
        if (kept.size() == 64)
            break;
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F'))
            kept.append(c);
    }
    return kept;
}

void ReferralsScreenState::_setNotice(std::optional<QString> notice)
{
    m_notice = std::move(notice);
    emit noticeChanged();
}

// ---------------------------------------------------------------- actions

void ReferralsScreenState::signIn()
{
    QPointer<ReferralsScreenState> self(this);
    startGuarded("referral sign-in", [self]() -> QCoro::Task<> {
        if (!self)
            co_return;
        QCoro::Task<> signing = self->signInFlow();
        co_await std::move(signing);
    });
}

QCoro::Task<> ReferralsScreenState::signInFlow()
{
    if (m_signingIn)
        co_return;
    QPointer<ReferralsScreenState> self(this);
    m_signingIn = true;
    emit changed();
    QPointer<ReferralController> controller(m_controller);
    if (controller) {
        // The controller reports a failed sign-in itself.
        // The controller reports a failed sign-in itself; a throw ends here.
        try {
            QCoro::Task<> signing = controller->signIn();
            co_await std::move(signing);
        } catch (const std::exception &error) {
            qCDebug(lcUi) << "Referral sign-in failed:" << error.what();
        }
    }
    if (!self)
        co_return;
    m_signingIn = false;
    emit changed();
}

namespace {

void runOn(ReferralController *on, const char *what, std::function<QCoro::Task<>(ReferralController &)> step)
{
    QPointer<ReferralController> controller(on);
    if (!controller)
        return;
    startGuarded(what, [controller, step = std::move(step)]() -> QCoro::Task<> {
        if (!controller)
            co_return;
        QCoro::Task<> stepping = step(*controller);
        co_await std::move(stepping);
    });
}

} // namespace

void ReferralsScreenState::retry()
{
    runOn(m_controller, "referral retry", [](ReferralController &c) { return c.retry(); });
}

void ReferralsScreenState::refresh()
{
    runOn(m_controller, "referral refresh", [](ReferralController &c) { return c.refresh(); });
}

void ReferralsScreenState::changeSlot(int slotNumber)
{
    if (!hasSnapshot() || locked())
        return;
    for (const ReferralSlot &slot : m_controller->snapshot()->slotList()) {
        if (slot.slot() != slotNumber || slot.milestone() == QLatin1String("qualified"))
            continue;
        if (slot.milestone() == QLatin1String("empty")) {
            runOn(m_controller, "referral invite", [slot](ReferralController &c) { return c.invite(slot); });
            return;
        }
        QPointer<ReferralsScreenState> self(this);
        startGuarded("referral replace", [self, slotNumber]() -> QCoro::Task<> {
            if (!self)
                co_return;
            QCoro::Task<> replacing = self->replaceSlot(slotNumber);
            co_await std::move(replacing);
        });
        return;
    }
}

QCoro::Task<> ReferralsScreenState::replaceSlot(int slotNumber)
{
    if (!m_controller || !m_controller->snapshot())
        co_return;
    // The slot as its card showed it, generation included.
    std::optional<ReferralSlot> shown;
    for (const ReferralSlot &slot : m_controller->snapshot()->slotList()) {
        if (slot.slot() == slotNumber)
            shown = slot;
    }
    if (!shown)
        co_return;
    QPointer<ReferralsScreenState> self(this);
    const AccountStamp identity = m_controller->identity();
    QCoro::Task<bool> asking = _ask(kReplaceTitle, kReplaceTexts, kReplaceConfirm);
    const bool yes = co_await std::move(asking);
    if (!yes || !self || !self->m_controller || !(self->m_controller->identity() == identity))
        co_return;
    QPointer<ReferralController> controller(self->m_controller);
    if (!controller)
        co_return;
    QCoro::Task<> inviting = controller->invite(*shown);
    co_await std::move(inviting);
}

void ReferralsScreenState::revokeSlot(int slotNumber)
{
    if (!hasSnapshot() || locked())
        return;
    for (const ReferralSlot &slot : m_controller->snapshot()->slotList()) {
        if (slot.slot() == slotNumber && slot.milestone() != QLatin1String("empty")
            && slot.milestone() != QLatin1String("qualified"))
            runOn(m_controller, "referral revoke", [slot](ReferralController &c) { return c.revoke(slot); });
    }
}

void ReferralsScreenState::setActivity(bool optIn)
{
    if (locked() || optIn == activityOptIn())
        return;
    runOn(m_controller, "referral consent", [optIn](ReferralController &c) { return c.consent(optIn); });
}

void ReferralsScreenState::copyCode(const QString &code)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    clipboard->setText(code);
    _setNotice(kCopied);
    emit copied();
}

void ReferralsScreenState::shareCode(const QString &code, const QRectF &anchor)
{
    QPointer<ReferralsScreenState> self(this);
    const std::optional<QRectF> box = anchor.isValid() ? std::optional<QRectF>(anchor) : std::nullopt;
    startGuarded("referral share", [self, code, box]() -> QCoro::Task<> {
        if (!self)
            co_return;
        QCoro::Task<> sharing = self->share(code, box);
        co_await std::move(sharing);
    });
}

QCoro::Task<> ReferralsScreenState::share(QString code, std::optional<QRectF> anchor)
{
    QPointer<ReferralsScreenState> self(this);
    QPointer<ReferralsLink> link(m_link);
    bool failed = false;
    try {
        const QString text = referralShareText(code);
        if (!link)
            throw AppError(kShareFailed);
        QCoro::Task<> sharing = link->shareText(text, anchor);
        co_await std::move(sharing);
    } catch (const std::exception &) {
        failed = true;
    }
    if (failed && self)
        self->_setNotice(kShareFailed);
}

void ReferralsScreenState::reviewInvitation()
{
    QPointer<ReferralsScreenState> self(this);
    startGuarded("referral claim", [self]() -> QCoro::Task<> {
        if (!self)
            co_return;
        QCoro::Task<> claiming = self->confirmClaim();
        co_await std::move(claiming);
    });
}

QCoro::Task<> ReferralsScreenState::confirmClaim()
{
    if (!m_controller || locked())
        co_return;
    QPointer<ReferralsScreenState> self(this);
    const AccountStamp identity = m_controller->identity();
    const QString code = m_codeText.trimmed().toLower();
    if (!referralReference(code)) {
        _setNotice(kEnterCode);
        co_return;
    }
    QCoro::Task<bool> asking = _ask(kAcceptTitle, kAcceptTexts, kAcceptConfirm);
    const bool yes = co_await std::move(asking);
    if (!self || !yes)
        co_return;
    QPointer<ReferralController> controller(self->m_controller);
    if (controller && controller->identity() == identity && controller->signedIn()) {
        self->_setNotice(std::nullopt);
        QCoro::Task<> accepting = controller->accept(code);
        co_await std::move(accepting);
    } else {
        self->_setNotice(kAccountChanged);
    }
}

void ReferralsScreenState::startQuiz()
{
    if (locked())
        return;
    runOn(m_controller, "referral quiz start", [](ReferralController &c) { return c.startQuiz(); });
}

void ReferralsScreenState::answer(int question, int option)
{
    if (m_controller && optionsEnabled())
        m_controller->answer(question, option);
}

void ReferralsScreenState::submitQuiz()
{
    if (!canSubmit())
        return;
    runOn(m_controller, "referral quiz submit", [](ReferralController &c) { return c.submitQuiz(); });
}

QCoro::Task<bool> ReferralsScreenState::_ask(QString title, QStringList texts, QString confirm)
{
    if (m_prompt)
        m_prompt->setValue(false);
    Completion<bool> answer;
    m_prompt = answer;
    m_promptTitle = std::move(title);
    m_promptTexts = std::move(texts);
    m_promptConfirm = std::move(confirm);
    emit promptRequested();
    try {
        QCoro::Task<bool> waiting = answer.wait();
        const bool confirmed = co_await std::move(waiting);
        co_return confirmed;
    } catch (const BrokenCompletion &) {
        co_return false;
    }
}

void ReferralsScreenState::answerPrompt(bool confirmed)
{
    if (!m_prompt)
        return;
    Completion<bool> prompt = *m_prompt;
    m_prompt.reset();
    prompt.setValue(confirmed);
}
