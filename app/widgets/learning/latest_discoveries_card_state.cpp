#include "widgets/learning/latest_discoveries_card_state.h"

#include "models/quiz/quiz_state.h"
#include "services/content/question_service.h"
#include "utils/friendly_date.h"
#include "utils/guarded_start.h"

LatestDiscoveriesCardDeps LatestDiscoveriesCardState::resolveDeps(ServiceLocator &services)
{
    return {.learning = services.get<LearningLink>().get(),
            .quizProvider = services.get<QuizProvider>().get(),
            .firstFrame = services.get<FirstFrameGate>().get()};
}

QString LatestDiscoveriesCardState::countLine() const
{
    if (m_count <= 0)
        return {};
    return QStringLiteral("%1 %2 • Added ")
               .arg(m_count)
               .arg(m_count == 1 ? QStringLiteral("question") : QStringLiteral("questions"))
        + friendlyDate(m_date.date());
}

QString LatestDiscoveriesCardState::discoveriesPlayLabel(qint64 count)
{
    const qint64 shown = count < kQuizLength ? count : kQuizLength;
    return QStringLiteral("Play %1 %2").arg(shown).arg(shown == 1 ? QStringLiteral("discovery")
                                                                   : QStringLiteral("discoveries"));
}

void LatestDiscoveriesCardState::start()
{
    if (m_started)
        return;
    m_started = true;
    QPointer<LatestDiscoveriesCardState> self(this);
    startGuarded("latest discoveries", [self]() -> QCoro::Task<> { co_await self->_load(); });
}

QCoro::Task<> LatestDiscoveriesCardState::_load()
{
    QPointer<LatestDiscoveriesCardState> self(this);
    // None in a build without the question bank.
    std::shared_ptr<QuestionService> questions = deps().learning->parts().questions;
    if (!questions)
        co_return;
    const std::optional<DiscoveryCollection> collection = co_await questions->latestDiscoveries();
    if (!self || !collection)
        co_return;
    m_count = collection->questionIds.size();
    m_date = collection->date;
    emit collectionChanged();
}

void LatestDiscoveriesCardState::play()
{
    if (m_opening)
        return;
    m_opening = true;
    emit openingChanged();
    QPointer<LatestDiscoveriesCardState> self(this);
    startGuarded("latest discoveries quiz", [self]() -> QCoro::Task<> { co_await self->_play(); });
}

QCoro::Task<> LatestDiscoveriesCardState::_play()
{
    QPointer<LatestDiscoveriesCardState> self(this);
    QPointer<QuizProvider> provider(deps().quizProvider);
    QCoro::Task<> starting = provider->startQuiz(QStringLiteral("latest_discoveries"), kQuizLength);
    co_await std::move(starting);
    if (!self)
        co_return;
    m_opening = false;
    emit openingChanged();
    const bool ready = provider && !provider->hasError() && provider->state()
        && !provider->state()->questions().isEmpty();
    if (ready)
        emit quizReady();
    else
        emit failed(QString::fromLatin1(kOpenFailed));
}
