#pragma once

#include "providers/quiz_provider.h"
#include "links/learning_link.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlregistration.h>

#include <optional>

// The newest questions of the bank and a short quiz of them. The bank is
// asked once, when the card is first shown; the card takes no space until
// it names at least one question.
class LatestDiscoveriesCardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LearningLink *learning READ learning WRITE setLearning NOTIFY servicesChanged)
    Q_PROPERTY(QuizProvider *quizProvider MEMBER m_quizProvider NOTIFY servicesChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY collectionChanged)
    Q_PROPERTY(QString countLine READ countLine NOTIFY collectionChanged)
    Q_PROPERTY(QString playLabel READ playLabel NOTIFY collectionChanged)
    Q_PROPERTY(bool opening READ opening NOTIFY openingChanged)
public:
    static constexpr int kQuizLength = 5;
    static constexpr const char *kOpenFailed = "Could not open these questions. Try again.";

    using QObject::QObject;

    LearningLink *learning() const { return m_learning; }
    void setLearning(LearningLink *learning);

    bool shown() const { return m_count > 0; }
    QString countLine() const;
    QString playLabel() const { return discoveriesPlayLabel(m_count); }
    bool opening() const { return m_opening; }

    // "Play 1 discovery", "Play 3 discoveries", at most five.
    static QString discoveriesPlayLabel(qint64 count);

    // Once the card is first shown.
    Q_INVOKABLE void start();
    // The button: starts the quiz on the provider; one at a time.
    Q_INVOKABLE void play();

signals:
    void servicesChanged();
    void collectionChanged();
    void openingChanged();
    // The provider holds the quiz: the quiz page may open.
    void quizReady();
    void failed(const QString &text);

private:
    QCoro::Task<> _load();
    QCoro::Task<> _play();

    QPointer<LearningLink> m_learning;
    QPointer<QuizProvider> m_quizProvider;
    bool m_started = false;
    qint64 m_count = 0;
    QDateTime m_date;
    bool m_opening = false;
};
