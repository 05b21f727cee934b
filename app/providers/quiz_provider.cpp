/*
 * Builds quizzes in coroutines and publishes the current one together with a loading flag and an
 * error text. Each public start wraps its builder in a function and hands it to _runStart, which
 * clears the old quiz, awaits the builder and publishes what came of it through _publish. Answers
 * and moves then go straight to the published state, and saveScore writes that state's results
 * through the score and statistics services. The provider may be destroyed while a coroutine is
 * suspended, so code that resumes works on local copies and tests a QPointer before it touches a
 * member again.
 */
#include "providers/quiz_provider.h"

#include "utils/app_error.h"
#include "utils/log.h"

#include <QHash>


namespace {

QString errorMessage(const std::exception_ptr &error)
{
    // An exception_ptr cannot be inspected directly, so it is thrown again to reach its text.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

const QString kLoadFailed = QStringLiteral("Couldn't load questions. Check your connection and try again.");

} // namespace

QuizProvider::QuizProvider(std::shared_ptr<QuestionService> questions, std::shared_ptr<ScoreService> scores,
    std::shared_ptr<StatsService> stats, QList<qint64> firstQuizIds, std::shared_ptr<Clock> clock,
    std::shared_ptr<RandomSource> random, QObject *parent)
    : QObject(parent)
    , m_questions(std::move(questions))
    , m_scores(std::move(scores))
    , m_stats(std::move(stats))
    , _firstQuizIds(std::move(firstQuizIds))
    , m_clock(std::move(clock))
    , m_random(std::move(random))
{
}

QuizProvider::~QuizProvider() = default;

std::shared_ptr<QuizState> QuizProvider::_makeState(
    QString category, QList<QuestionPtr> questions, bool isFirstQuiz, QSet<qint64> reviewIds)
{
    // QML may still hold the object while a new quiz replaces it.
    std::shared_ptr<QuizState> state(
        new QuizState(std::move(category), std::move(questions), isFirstQuiz, std::move(reviewIds)),
        [](QuizState *s) { s->deleteLater(); });
    // The reporter is stored in the state, which can outlive this provider while someone still
    // holds it. The weak pointer turns a late report into no action instead of a call on a dead
    // object.
    QPointer<QuizProvider> self(this);
    state->diagnosticsReporter = [self](const QString &error, const QString &reason) {
        if (self)
            self->_reportText(error, reason);
    };
    return state;
}

QCoro::Task<> QuizProvider::_runStart(
    std::function<QCoro::Task<BuildOutcome>()> build, QString failureText, QString reason)
{
    QPointer<QuizProvider> self(this);
    // Clears the last quiz and error and raises the loading flag before the builder is called, so
    // listeners do not see the old quiz during the wait.
    _publish(nullptr, true, std::nullopt);

    std::shared_ptr<QuizState> built;
    std::optional<QString> error;
    std::exception_ptr failure;
    try {
        BuildOutcome outcome = co_await build();
        switch (outcome.kind) {
        case BuildOutcome::Kind::gone:
            // Leaves without publishing, because this outcome means the provider no longer exists.
            co_return;
        case BuildOutcome::Kind::stopped:
            error = std::move(outcome.message);
            break;
        case BuildOutcome::Kind::built:
            built = std::move(outcome.state);
            break;
        }
    } catch (...) {
        // The failure is only noted here. Reporting and publishing use members, so they have to
        // wait for the self test below.
        error = failureText;
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        _report(failure, reason);
    // A start that built nothing keeps what a later start or reset left.
    _publish(built ? std::move(built) : m_state, false, error ? std::move(error) : m_error);
}

void QuizProvider::_publish(std::shared_ptr<QuizState> state, bool loading, std::optional<QString> error)
{
    // All three comparisons must come before the first assignment. States are compared by pointer,
    // so a new quiz with the same questions still counts as a change.
    const bool stateMoved = state != m_state;
    const bool loadingMoved = loading != m_isLoading;
    const bool errorMoved = error != m_error;
    m_state = std::move(state);
    m_isLoading = loading;
    m_error = std::move(error);
    if (stateMoved)
        emit stateChanged();
    if (loadingMoved)
        emit loadingChanged();
    if (errorMoved)
        emit errorChanged();
}

QCoro::Task<> QuizProvider::startQuiz(QString key, int count)
{
    // Arguments and temporaries with destructors are kept out of co_await
    // expressions: g++ 12 destroys them twice there.
    std::function<QCoro::Task<BuildOutcome>()> build = [this, key, count] { return _buildQuiz(key, count); };
    // The two texts have different readers: failureText is published as the error, while reason
    // only accompanies the diagnostic report.
    QString failureText = kLoadFailed;
    QString reason = QStringLiteral("startQuiz failed (category=") + key + QLatin1Char(')');
    QCoro::Task<> running = _runStart(std::move(build), std::move(failureText), std::move(reason));
    co_await std::move(running);
}

QCoro::Task<> QuizProvider::startFirstQuiz()
{
    std::function<QCoro::Task<BuildOutcome>()> build = [this] { return _buildFirstQuiz(); };
    QString failureText = kLoadFailed;
    QString reason = QStringLiteral("startFirstQuiz failed");
    QCoro::Task<> running = _runStart(std::move(build), std::move(failureText), std::move(reason));
    co_await std::move(running);
}

QCoro::Task<> QuizProvider::startWeakSpotsQuiz()
{
    std::function<QCoro::Task<BuildOutcome>()> build = [this] { return _buildWeakSpotsQuiz(); };
    QString failureText = QStringLiteral("Couldn't load your missed questions. Try again.");
    QString reason = QStringLiteral("startWeakSpotsQuiz failed");
    QCoro::Task<> running = _runStart(std::move(build), std::move(failureText), std::move(reason));
    co_await std::move(running);
}

// The review ids are used twice: the question service receives them when it picks, and the state
// keeps them as a set, from which saveScore later tells which right answers belong to review
// questions.
QCoro::Task<QuizProvider::BuildOutcome> QuizProvider::_buildQuiz(QString key, int count)
{
    QPointer<QuizProvider> self(this);
    auto stats = m_stats;
    auto questions = m_questions;
    // The calls take their arguments by value: made before each co_await,
    // never inside it, where g++ 12 destroys such arguments twice.
    QCoro::Task<QList<qint64>> reviewing = stats->getReviewEligibleIds(key);
    const QList<qint64> reviewIds = co_await std::move(reviewing);
    QCoro::Task<QList<QuestionPtr>> picking = questions->getQuestions(key, count, reviewIds);
    QList<QuestionPtr> picked = co_await std::move(picking);
    // _makeState is a member function, so the provider must be known to be alive before it is
    // called.
    if (!self)
        co_return BuildOutcome::gone();
    co_return BuildOutcome::built(
        _makeState(key, std::move(picked), false, QSet<qint64>(reviewIds.begin(), reviewIds.end())));
}

QCoro::Task<QuizProvider::BuildOutcome> QuizProvider::_buildFirstQuiz()
{
    QPointer<QuizProvider> self(this);
    auto questions = m_questions;
    // Copied before the first wait, since the list is read again after loadQuestions and before
    // the self test.
    const QList<qint64> ids = _firstQuizIds;
    QList<QuestionPtr> picked;
    if (ids.isEmpty()) {
        picked = co_await questions->pickFirstQuizQuestions();
    } else {
        // Five entries are not enough, they must also differ: 1, 2, 3, 4, 4 is refused. The
        // exception is caught in _runStart, which publishes the general failure text and reports
        // this one.
        if (ids.size() != 5 || QSet<qint64>(ids.begin(), ids.end()).size() != 5)
            throw AppError("Exact first-quiz capture IDs must contain 5 unique items");
        const QList<QuestionPtr> bank = co_await questions->loadQuestions();
        QHash<qint64, QuestionPtr> byId;
        for (const QuestionPtr &q : bank) {
            // The first question with an id wins; a plain insert would let a later duplicate
            // replace it.
            if (!byId.contains(q->id))
                byId.insert(q->id, q);
        }
        // Walks the configured ids rather than the bank, so the quiz keeps their order. An id
        // without a question is skipped and shows up in the count below.
        for (qint64 id : ids) {
            if (const QuestionPtr q = byId.value(id))
                picked.append(q);
        }
        if (picked.size() < 5)
            throw AppError("Exact first-quiz capture IDs are missing");
    }
    if (!self)
        co_return BuildOutcome::gone();
    co_return BuildOutcome::built(_makeState(QStringLiteral("all"), std::move(picked), true, {}));
}

QCoro::Task<QuizProvider::BuildOutcome> QuizProvider::_buildWeakSpotsQuiz()
{
    QPointer<QuizProvider> self(this);
    auto stats = m_stats;
    auto questions = m_questions;
    const QList<qint64> ids = co_await stats->getWeakSpotIds(10);
    // Having nothing to practise is not a failure: the message is published as the error text, but
    // nothing is reported.
    if (ids.isEmpty())
        co_return BuildOutcome::stopped(QStringLiteral("You haven't missed any questions yet. Play a quiz first."));
    const QList<QuestionPtr> bank = co_await questions->loadQuestions();
    if (!self)
        co_return BuildOutcome::gone();
    QHash<qint64, QuestionPtr> byId;
    for (const QuestionPtr &q : bank) {
        if (!byId.contains(q->id))
            byId.insert(q->id, q);
    }
    QList<QuestionPtr> picked;
    QSet<qint64> pickedIds;
    for (qint64 id : ids) {
        const QuestionPtr q = byId.value(id);
        // Ids whose question has left the bank are skipped, and a repeated id is taken once.
        if (q && !pickedIds.contains(id)) {
            picked.append(q);
            pickedIds.insert(id);
        }
    }
    if (picked.isEmpty())
        co_return BuildOutcome::stopped(QStringLiteral("Those questions aren't available any more."));
    // A Fisher-Yates shuffle from the end: position i is swapped with one of the positions 0 to i.
    // It relies on nextInt returning a number from 0 up to, but not including, its argument. A
    // single question skips the loop.
    for (auto i = picked.size() - 1; i > 0; --i)
        std::swap(picked[i], picked[m_random->nextInt(int(i + 1))]);
    // Every question of this quiz counts as a review question, so saveScore passes on each right
    // answer as an answered review.
    co_return BuildOutcome::built(_makeState(QStringLiteral("weak_spots"), std::move(picked), false, pickedIds));
}

bool QuizProvider::_canAnswer() const
{
    // The answered test keeps a second tap on the same question from being recorded again.
    return m_state && !m_state->answered() && !m_state->isFinished();
}

void QuizProvider::answer(const QuestionOutcome &outcome)
{
    if (!_canAnswer())
        return;
    m_state->_recordResult(outcome);
}

void QuizProvider::nextQuestion()
{
    // Only a missing or finished quiz is turned away; whether the current question was answered is
    // left to the caller.
    if (!m_state || m_state->isFinished())
        return;
    m_state->_advance();
}

void QuizProvider::reset()
{
    // Does not cancel a start that is still waiting: the loading flag stays as it is, and that
    // start publishes its quiz when it ends.
    _publish(nullptr, m_isLoading, std::nullopt);
}

QCoro::Task<> QuizProvider::saveScore()
{
    // The local pointer keeps this round alive even if the provider moves on to another quiz.
    const std::shared_ptr<QuizState> state = m_state;
    if (!state)
        co_return;
    QPointer<QuizProvider> self(this);
    auto scores = m_scores;
    auto stats = m_stats;
    const ScoreRecord record { state->category(), state->score(), state->totalQuestions(), m_clock->nowLocal() };
    const QList<QuestionResult> results = state->results();
    qint64 correct = 0;
    QList<qint64> reviewAnsweredRight;
    for (const QuestionResult &r : results) {
        if (!r.correct)
            continue;
        correct += 1;
        if (state->reviewQuestionIds().contains(r.questionId))
            reviewAnsweredRight.append(r.questionId);
    }
    // Whole numbers avoid rounding at the limit of 80 percent: 4 of 5 gives 400 >= 400 and passes,
    // 7 of 9 gives 700 >= 720 and fails. Without the first test an empty quiz would pass as 0 >=
    // 0.
    const bool earnsFreeze
        = state->totalQuestions() > 0 && qint64(state->score()) * 100 >= 80LL * state->totalQuestions();
    try {
        // The round reaches the file in one write, whole or not at all. Both
        // services keep their records in the app's one store, where the
        // inner batch joins the outer one.
        scores->preferences().batch([&] {
            stats->preferences().batch([&] {
                scores->appendScore(record);
                stats->recordRound(results, correct, earnsFreeze, reviewAnsweredRight);
            });
        });
    } catch (...) {
        if (self)
            self->_report(std::current_exception(),
                QStringLiteral("saveScore partial failure (category=") + state->category() + QLatin1Char(')'));
    }
}

void QuizProvider::_report(const std::exception_ptr &error, const QString &reason) const
{
    _reportText(errorMessage(error), reason);
}

void QuizProvider::_reportText(const QString &error, const QString &reason) const
{
    // A reporter that throws must not turn a report into a second failure, so its exception is
    // dropped and the text goes to the debug log, as it does when no reporter is set.
    if (diagnosticsReporter) {
        try {
            diagnosticsReporter(error, reason);
            return;
        } catch (...) {
        }
    }
    qCDebug(lcQuiz).noquote() << reason + QStringLiteral(": ") + error;
}
