#pragma once

#include "links/sources_link.h"
#include "utils/engine_services.h"
#include "widgets/question/question_ref.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlregistration.h>

// Whether the current learning release holds exactly one reviewed fact for
// the question, and which: the link "Read the fact and its sources" shows
// only then. Loads again when the question changes.
struct QuestionFactLinkDeps {
    QPointer<SourcesLink> sources;
};

class QuestionFactLinkState : public QObject, public ResolvedFromEngine<QuestionFactLinkState, QuestionFactLinkDeps> {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QuestionRef question READ question WRITE setQuestion NOTIFY questionChanged)
    Q_PROPERTY(bool available READ available NOTIFY factChanged)
    Q_PROPERTY(QString factId READ factId NOTIFY factChanged)
    // Revisions stay far below 2^53; QML holds them as numbers.
    Q_PROPERTY(double revision READ revisionNumber NOTIFY factChanged)
    Q_PROPERTY(QString releaseVersion READ releaseVersion NOTIFY factChanged)
public:
    explicit QuestionFactLinkState(QObject *parent = nullptr);

    static QuestionFactLinkDeps resolveDeps(ServiceLocator &services);
    void takeDeps() { _reload(); }

    QuestionRef question() const { return m_question; }
    void setQuestion(const QuestionRef &question);
    bool available() const { return !m_factId.isEmpty(); }
    QString factId() const { return m_factId; }
    qint64 revision() const { return m_revision; }
    double revisionNumber() const { return double(m_revision); }
    QString releaseVersion() const { return m_releaseVersion; }

    // The link was tapped: asks for the fact's page.
    Q_INVOKABLE void open();

signals:
    void questionChanged();
    void factChanged();
    void openRequested(const QString &factId, double revision, const QString &releaseVersion);

private:
    void _reload();
    QCoro::Task<> _load(quint64 generation);
    void _setFact(QString factId, qint64 revision, QString releaseVersion);

    QuestionRef m_question;
    QString m_factId;
    qint64 m_revision = 0;
    QString m_releaseVersion;
    quint64 m_generation = 0;
};
