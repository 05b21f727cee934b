#include "citation_row_state.h"

#include "links/sources_link.h"
#include "services/shell/user_feedback_launcher.h"
#include "utils/guarded_start.h"
#include "utils/web_link.h"

#include <QUrl>

Citations Citations::forQuestion(const QList<Reference> &references, const QString &dataSource)
{
    Citations citations;
    for (const Reference &reference : references) {
        const QString url = reference.url.value_or(QString());
        citations.chips.append(SourceChip{reference.label, url, web_link::isOpenable(url)});
    }
    if (!citations.chips.isEmpty() || dataSource.isEmpty())
        return citations;
    if (web_link::isOpenable(dataSource)) {
        const QString host = QUrl(dataSource.trimmed(), QUrl::TolerantMode).host();
        citations.chips.append(SourceChip{QStringLiteral("Read source: ") + host, dataSource, true});
    } else {
        citations.plainSource = QStringLiteral("Source: ") + dataSource;
    }
    return citations;
}

CitationRowState::CitationRowState(QObject *parent) : QObject(parent)
{
}

CitationRowDeps CitationRowState::resolveDeps(ServiceLocator &services)
{
    return {.sources = services.get<SourcesLink>().get()};
}

void CitationRowState::setQuestion(const QuestionRef &question)
{
    if (m_question == question)
        return;
    m_question = question;
    emit questionChanged();
    _update();
}

void CitationRowState::_update()
{
    Citations citations;
    if (const QuestionPtr &question = m_question.get()) {
        QList<Reference> references;
        // None in a build without the references service.
        if (const std::shared_ptr<RefsService> &refs = deps().sources->parts().refs)
            references = refs->resolveFor(*question);
        citations = Citations::forQuestion(references, question->dataSource);
    }
    m_chips.setItems(std::move(citations.chips));
    if (m_plainSource != citations.plainSource) {
        m_plainSource = citations.plainSource;
        emit citationsChanged();
    }
}

void CitationRowState::open(int index)
{
    if (index < 0 || index >= m_chips.rowCount() || !m_chips.at(index).linkable)
        return;
    QPointer<CitationRowState> self(this);
    const QString address = m_chips.at(index).url;
    startGuarded("source chip", [self, address]() -> QCoro::Task<> {
        if (self)
            co_await self->_open(address);
    });
}

QCoro::Task<> CitationRowState::_open(QString address)
{
    QPointer<CitationRowState> self(this);
    const QUrl url(address.trimmed(), QUrl::TolerantMode);
    std::shared_ptr<UserFeedbackLauncher> launcher = deps().sources->parts().launcher;
    if (!launcher || !url.isValid())
        co_return;
    const bool opened = co_await launcher->launchExternal(url.toString(QUrl::FullyEncoded));
    if (opened && self)
        emit self->opened();
}
