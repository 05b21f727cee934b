#pragma once

#include "models/quiz/question_outcome.h"
#include "widgets/question/question_ref.h"

#include <QObject>
#include <QPointer>
#include <qqmlregistration.h>

#include <memory>

class FeedbackService;
class RandomLink;
class RandomSource;

// What every question kind's view state shares: the question shown, the
// host's `answered` flag, the feedback service for cues (may be null), and
// where shuffles draw from (the host's; without one the listed order stays).
// Setting a question with another id starts the
// state afresh, as a new view would.
class QuestionStateBase : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QuestionRef question READ question WRITE setQuestion NOTIFY questionChanged)
    Q_PROPERTY(bool answered READ answered WRITE setAnswered NOTIFY answeredChanged)
    Q_PROPERTY(FeedbackService *feedback READ feedback WRITE setFeedback NOTIFY feedbackChanged)
    // Applies from the next question set.
    Q_PROPERTY(RandomLink *random READ randomLink WRITE setRandom NOTIFY randomChanged)
    Q_PROPERTY(QString questionText READ questionText NOTIFY questionChanged)
public:
    explicit QuestionStateBase(QObject *parent = nullptr);
    ~QuestionStateBase() override;

    QuestionRef question() const { return m_question; }
    void setQuestion(const QuestionRef &question);
    bool answered() const { return m_answered; }
    void setAnswered(bool answered);
    FeedbackService *feedback() const;
    void setFeedback(FeedbackService *feedback);
    virtual QString questionText() const;

    RandomLink *randomLink() const;
    void setRandom(RandomLink *random);
    // The same without a link (tests make shuffles repeatable).
    void setRandomSource(std::shared_ptr<RandomSource> random);

signals:
    void questionChanged();
    void answeredChanged();
    void feedbackChanged();
    void randomChanged();
    // What the player gave; the question view has it judged.
    void answerReported(const GivenAnswer &answer);

protected:
    // A question with another id (or the first) was set.
    virtual void startQuestion() = 0;
    // Runs before answeredChanged, so what follows from it is current.
    virtual void answeredSet(bool /*wasAnswered*/) {}
    // The question or `answered` changed: bring what is shown up to date.
    virtual void refresh() {}
    const Question *q() const { return m_question.get().get(); }
    // A random permutation of 0..n-1; 0..n-1 in order without a random source.
    QList<int> permutation(int n);

private:
    QuestionRef m_question;
    bool m_answered = false;
    QPointer<FeedbackService> m_feedback;
    QPointer<RandomLink> m_randomLink;
    std::shared_ptr<RandomSource> m_random;
};
