/*
 * Drives the explanation sheet from its opening to its close. start() fixes the headline and
 * reports the explanation as shown, next() or destruction reports it closed, and the link handlers
 * report opened sources, all to the same attempt. Copying and sharing work from the current
 * question and do nothing without one. Three flags guard against repeats: started and next-pressed
 * are never cleared, while sharing falls back once a share ends or fails.
 */
#include "screens/quiz/result_screen_state.h"

#include "services/analytics/analytics_service.h"
#include "utils/app_error.h"
#include "utils/guarded_start.h"
#include "utils/log.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

namespace {

const QStringList kWrong = {
    QStringLiteral("Not quite!"), QStringLiteral("Good guess!"), QStringLiteral("Close one!"),
    QStringLiteral("Tricky!"), QStringLiteral("Now you know!"), QStringLiteral("Surprising, right?"),
    QStringLiteral("Think again!"), QStringLiteral("Almost!"), QStringLiteral("Tough one!"),
    QStringLiteral("Learn something new!"), QStringLiteral("Ooh, so close!"), QStringLiteral("That's a tricky one!"),
    QStringLiteral("Didn't see that coming?"), QStringLiteral("The more you know!"), QStringLiteral("Plot twist!"),
    QStringLiteral("Mind blown?"), QStringLiteral("Wild, right?"), QStringLiteral("Food for thought!"),
    QStringLiteral("Not this time!"), QStringLiteral("Interesting, huh?"), QStringLiteral("That one fools everyone!"),
    QStringLiteral("A common misconception!"), QStringLiteral("Bet you'll remember now!"),
    QStringLiteral("Knowledge unlocked!"), QStringLiteral("Tricky trivia!"), QStringLiteral("Wait, really?"),
    QStringLiteral("Gotcha!"), QStringLiteral("Better luck next time!"), QStringLiteral("Fun fact incoming!"),
    QStringLiteral("Surprise!"),
};
// Used for right answers to questions marked isAnimalCorrect, whatever the run, so the cheering
// lists below never appear on them.
const QStringList kAnimalCorrect = {
    QStringLiteral("That's right, but..."), QStringLiteral("Technically correct..."),
    QStringLiteral("Right, and here's the catch."), QStringLiteral("Yes, but at what cost?"),
    QStringLiteral("Correct. Now read why it matters."), QStringLiteral("Right answer, bigger picture."),
    QStringLiteral("True, but there's more to it."), QStringLiteral("You got it. Now check the impact."),
    QStringLiteral("Yep. But keep reading."), QStringLiteral("Correct. The numbers tell a story."),
};
const QStringList kRightFirst = {
    QStringLiteral("Correct!"), QStringLiteral("Right on!"), QStringLiteral("You got it!"),
    QStringLiteral("Spot on!"), QStringLiteral("Nice one!"), QStringLiteral("Exactly right!"),
    QStringLiteral("That's the one!"), QStringLiteral("Bingo!"), QStringLiteral("No doubt!"),
    QStringLiteral("That's a fact!"),
};
const QStringList kRightRun = {
    QStringLiteral("Nailed it!"), QStringLiteral("Well done!"), QStringLiteral("You knew that!"),
    QStringLiteral("Sharp!"), QStringLiteral("On point!"), QStringLiteral("Knew it!"),
    QStringLiteral("Absolutely right!"), QStringLiteral("Textbook answer!"), QStringLiteral("Boom!"),
    QStringLiteral("Keep it going!"),
};
const QStringList kRightStreak = {
    QStringLiteral("Crushed it!"), QStringLiteral("Plant powered brain!"), QStringLiteral("You're on fire!"),
    QStringLiteral("Big brain energy!"), QStringLiteral("Too easy for you!"), QStringLiteral("Look at you go!"),
    QStringLiteral("Knowledge is power!"), QStringLiteral("Green genius!"), QStringLiteral("Flawless!"),
    QStringLiteral("Legend!"), QStringLiteral("Unstoppable!"), QStringLiteral("Yes! Nailed it!"),
};

} // namespace

ResultScreenState::ResultScreenState(QObject *parent) : QObject(parent)
{
}

ResultScreenDeps ResultScreenState::resolveDeps(ServiceLocator &services)
{
    return {.random = services.get<RandomLink>().get(),
            .shareCards = services.get<ShareCardService>().get(),
            .analytics = services.find<AnalyticsLink>().get()};
}

ResultScreenState::~ResultScreenState()
{
    // Reports once: a sheet that continued already told it.
    if (const auto &attempt = m_attempt.get())
        attempt->explanationClosed();
}

// The tests run in order of priority: a wrong answer ignores everything else, and the animal list
// comes before the run. For ordinary right answers a run of 1 draws from kRightFirst, 2 or 3 from
// kRightRun, and 4 or more from kRightStreak. The higher limit has to be tested first, or a run of
// 5 would stop at kRightRun.
QString ResultScreenState::_pickPhrase(bool correct, const Question &question, int run, RandomSource *random)
{
    const QStringList &list = !correct                ? kWrong
                              : question.isAnimalCorrect ? kAnimalCorrect
                              : run >= 4                 ? kRightStreak
                              : run >= 2                 ? kRightRun
                                                         : kRightFirst;
    // The draw is bounded by the chosen list's own size, so lists may differ in length, but none
    // may be empty because at() needs a valid index. Without a random source a wrong answer always
    // reads "Not quite!".
    return list.at(random ? random->nextInt(int(list.size())) : 0);
}

QString ResultScreenState::copiedText(const Question &question)
{
    // An index outside the options leaves the answer empty instead of reading past the list: with
    // four options, 0 to 3 give a text, while -1 and 4 give none.
    const QString answer = question.correctIndex >= 0 && question.correctIndex < question.options.size()
                               ? question.options.at(qsizetype(question.correctIndex))
                               : QString();
    return question.question + QStringLiteral("\n\nAnswer: ") + answer + QStringLiteral("\n\n") + question.explanation()
           + QStringLiteral("\n\nFrom Tamsel");
}

QString ResultScreenState::explanation() const
{
    const Question *q = m_question.get().get();
    return q ? q->explanation() : QString();
}

// The question, verdict and run have to be set before this call. They are read once, and later
// changes to them leave the phrase as it is.
void ResultScreenState::start()
{
    if (m_started)
        return;
    m_started = true;
    if (const Question *q = m_question.get().get()) {
        RandomLink *random = deps().random;
        m_phrase = _pickPhrase(m_correct, *q, m_run, random ? random->random().get() : nullptr);
        emit phraseChanged();
    }
    QPointer<ResultScreenState> self(this);
    // A zero timeout fires only when control is back in the event loop, so the report does not
    // happen inside this call. With this object as context, the timer is dropped if the sheet is
    // destroyed first.
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_attempt.get())
            self->m_attempt.get()->explanationShown();
    });
}

void ResultScreenState::next()
{
    if (m_nextPressed)
        return;
    // Set before the signal, so a handler that leads back here, or a fling following a tap, cannot
    // continue a second time.
    m_nextPressed = true;
    if (const auto &attempt = m_attempt.get())
        attempt->explanationClosed();
    emit nextRequested();
}

void ResultScreenState::dragEnded(double velocityX)
{
    // Leftward velocities are negative, so only a fast leftward fling continues: -300 does, while
    // exactly -280, a slower -100 and a rightward 500 do not.
    if (velocityX < kFlingVelocity)
        next();
}

void ResultScreenState::copyText()
{
    const Question *q = m_question.get().get();
    if (!q)
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(copiedText(*q));
    emit snackRequested(QStringLiteral("Copied to clipboard"), 1000);
}

void ResultScreenState::factLinkOpened()
{
    // The flag is what tells the two kinds of source apart: true for the fact link, false for a
    // citation.
    if (const auto &attempt = m_attempt.get())
        attempt->sourceOpened(true);
}

void ResultScreenState::citationOpened()
{
    if (const auto &attempt = m_attempt.get())
        attempt->sourceOpened(false);
}

void ResultScreenState::share()
{
    // Only an early exit; the flag itself is raised in _share(), which tests it again.
    if (m_sharing)
        return;
    QPointer<ResultScreenState> self(this);
    startGuarded("share this fact", [self]() -> QCoro::Task<> {
        if (self)
            co_await self->_share();
    });
}

QCoro::Task<> ResultScreenState::_share()
{
    // This local pointer is used for both the card and the event, so they name the same question
    // even if the property changes during the wait.
    const QuestionPtr question = m_question.get();
    if (!question || m_sharing)
        co_return;
    QPointer<ResultScreenState> self(this);
    // A function set from outside takes precedence; the share card service is the fallback when
    // there is none.
    std::function<QCoro::Task<>(QuestionPtr)> share = shareFactCard;
    if (!share && deps().shareCards) {
        QPointer<ShareCardService> cards(deps().shareCards);
        share = [cards](QuestionPtr q) -> QCoro::Task<> {
            if (!cards)
                co_return;
            QCoro::Task<> sharing = cards->shareFactCard(std::move(q));
            co_await std::move(sharing);
        };
    }
    setSharing(true);
    try {
        // Thrown inside the try block so that a missing share function takes the same path as a
        // failed share: the flag is lowered and the error passed on.
        if (!share)
            throw AppError("sharing a fact card is not available");
        // Temporaries with destructors are kept out of co_await expressions (g++ 12).
        QCoro::Task<> sharing = share(question);
        co_await std::move(sharing);
        // Reached only when the share did not throw, so failed shares are not logged. The sharing
        // flag stays up until this wait is over too.
        if (self && self->deps().analytics) {
            QCoro::Task<> logging = self->deps().analytics->service()->logShareFact(question->id);
            co_await std::move(logging);
        }
    } catch (...) {
        // The person sees nothing; the failure goes on to the caller's debug line.
        if (self)
            self->setSharing(false);
        throw;
    }
    if (self)
        setSharing(false);
}

void ResultScreenState::setSharing(bool sharing)
{
    if (m_sharing == sharing)
        return;
    m_sharing = sharing;
    emit sharingChanged();
}
