#pragma once

#include "services/shell/feedback_service.h"
#include "utils/value_list_model.h"
#include "widgets/question/question_ref.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <qqmlregistration.h>

#include <chrono>

class ReferralController;

// One question of the invitation's quiz: the question for the question
// view and the option chosen so far.
struct ReferralQuestionRow {
    Q_GADGET
    Q_PROPERTY(int position MEMBER position)
    Q_PROPERTY(QString heading MEMBER heading)
    Q_PROPERTY(QuestionRef question MEMBER question)
    // The chosen option's index, or undefined.
    Q_PROPERTY(QVariant chosen MEMBER chosen)
public:
    int position = 0;
    QString heading;
    QuestionRef question;
    QVariant chosen;
    bool operator==(const ReferralQuestionRow &other) const
    {
        return position == other.position && heading == other.heading && question == other.question
               && chosen == other.chosen;
    }
};

// The invitation this account accepted: its status, and its five-question
// quiz while one may be played. The questions follow the controller's
// attempt; while an attempt is open a timer repaints the page, so an
// attempt that runs out shows as expired without any other change.
class ReferralQuiz : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the referrals page")
    Q_PROPERTY(bool showsReceived READ showsReceived NOTIFY changed)
    Q_PROPERTY(QString receivedStatus READ receivedStatus NOTIFY changed)
    Q_PROPERTY(QString recordedLine READ recordedLine NOTIFY changed)
    Q_PROPERTY(bool showsControls READ showsControls NOTIFY changed)
    Q_PROPERTY(bool hasAttempt READ hasAttempt NOTIFY changed)
    Q_PROPERTY(QString deadlineLine READ deadlineLine NOTIFY changed)
    Q_PROPERTY(ValueListModelBase *questionRows READ questionRows CONSTANT)
    Q_PROPERTY(bool attemptExpired READ attemptExpired NOTIFY changed)
    Q_PROPERTY(bool optionsEnabled READ optionsEnabled NOTIFY changed)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
    // True while the repaint timer runs.
    Q_PROPERTY(bool ticking READ ticking NOTIFY changed)
    // What the question views sound and buzz with.
    Q_PROPERTY(FeedbackService *feedback READ feedback CONSTANT)
public:
    // `controller` may be null: a build without the referral programme.
    ReferralQuiz(ReferralController *controller, FeedbackService *feedback, QObject *parent = nullptr);

    bool showsReceived() const;
    QString receivedStatus() const;
    QString recordedLine() const;
    // Whether the quiz may be started or played: accepted, joined, not yet recorded.
    bool showsControls() const;
    bool hasAttempt() const;
    QString deadlineLine() const;
    ValueListModel<ReferralQuestionRow> *questionRows() { return &m_questions; }
    const QList<ReferralQuestionRow> &questions() const { return m_questions.items(); }
    bool attemptExpired() const;
    bool optionsEnabled() const;
    bool canSubmit() const;
    bool ticking() const { return m_ticker.isActive(); }
    FeedbackService *feedback() const { return m_feedback; }

    // How often the page repaints while an attempt is open.
    void setTickInterval(std::chrono::milliseconds interval) { m_ticker.setInterval(int(interval.count())); }

    // Starts a new attempt or resumes the open one.
    Q_INVOKABLE void start();
    Q_INVOKABLE void answer(int question, int option);
    Q_INVOKABLE void submit();
    // One repaint tick.
    void tick();

signals:
    void changed();

private:
    void _update();
    void _syncTicker();
    void _rebuild();

    QPointer<ReferralController> m_controller;
    QPointer<FeedbackService> m_feedback;
    QTimer m_ticker;
    ValueListModel<ReferralQuestionRow> m_questions;
    // Question views keep their question by identity: one record per
    // question id of the held attempt.
    QHash<qint64, QuestionPtr> m_questionRecords;
};
