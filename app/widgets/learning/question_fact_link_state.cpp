/*
 * Looks up the published fact for the current question and hands its id, revision and release
 * version to QML. A new question, or the arrival of the dependencies, first empties the fact and
 * then starts an asynchronous load. The load fills the fact in when it finds a match; with no
 * release, no match or an error the fact stays empty and the link is not available.
 */
#include "question_fact_link_state.h"

#include "links/sources_link.h"
#include "services/learning/published_learning_service.h"
#include "utils/guarded_start.h"
#include "utils/log.h"

QuestionFactLinkState::QuestionFactLinkState(QObject *parent) : QObject(parent)
{
}

QuestionFactLinkDeps QuestionFactLinkState::resolveDeps(ServiceLocator &services)
{
    return {.sources = services.get<SourcesLink>().get()};
}

void QuestionFactLinkState::setQuestion(const QuestionRef &question)
{
    if (m_question == question)
        return;
    m_question = question;
    emit questionChanged();
    _reload();
}

void QuestionFactLinkState::_setFact(QString factId, qint64 revision, QString releaseVersion)
{
    // The three values change together under one signal. Clearing an already empty fact emits
    // nothing.
    if (m_factId == factId && m_revision == revision && m_releaseVersion == releaseVersion)
        return;
    m_factId = std::move(factId);
    m_revision = revision;
    m_releaseVersion = std::move(releaseVersion);
    emit factChanged();
}

void QuestionFactLinkState::_reload()
{
    // A load for an earlier question ends without a word.
    const quint64 generation = ++m_generation;
    _setFact({}, 0, {});
    // No learning release in a build without the learning service.
    if (!m_question.isValid() || !deps().sources->parts().learning)
        return;
    QPointer<QuestionFactLinkState> self(this);
    startGuarded("question fact link", [self, generation]() -> QCoro::Task<> {
        if (self)
            co_await self->_load(generation);
    });
}

QCoro::Task<> QuestionFactLinkState::_load(quint64 generation)
{
    // The object can be destroyed while the load waits, so members are reached through this
    // pointer afterwards. The service and the question are taken as locals for the same reason.
    QPointer<QuestionFactLinkState> self(this);
    std::shared_ptr<PublishedLearningService> learning = deps().sources->parts().learning;
    const QuestionPtr question = m_question.get();
    std::optional<PublishedLearningRelease> release;
    try {
        release = co_await learning->load();
    } catch (const std::exception &error) {
        qCDebug(lcContent) << "No learning release for the fact link:" << error.what();
    }
    if (!self || self->m_generation != generation || !release)
        co_return;
    const auto fact = release->factForQuestion(*question);
    if (!fact)
        co_return;
    self->_setFact(fact->id, fact->revision, release->facts().releaseVersion().value_or(QString()));
}

void QuestionFactLinkState::open()
{
    if (available())
        emit openRequested(m_factId, double(m_revision), m_releaseVersion);
}
