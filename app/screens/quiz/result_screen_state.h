#pragma once

#include "links/analytics_link.h"
#include "links/random_link.h"
#include "screens/quiz/attempt_ref.h"
#include "services/share/share_card_service.h"
#include "utils/engine_services.h"
#include "utils/random_source.h"
#include "widgets/question/question_ref.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlregistration.h>

#include <functional>
#include <memory>

struct ResultScreenDeps {
    // Where the headline is drawn from; without one it is its list's first.
    QPointer<RandomLink> random;
    QPointer<ShareCardService> shareCards;
    // None in a build without analytics.
    QPointer<AnalyticsLink> analytics;
};

// The explanation sheet after a classic answer: the verdict with a headline
// phrase chosen once, copying and sharing the fact, and continuing at most once.
class ResultScreenState : public QObject, public ResolvedFromEngine<ResultScreenState, ResultScreenDeps> {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QuestionRef question MEMBER m_question NOTIFY inputsChanged)
    Q_PROPERTY(bool correct MEMBER m_correct NOTIFY inputsChanged)
    // Right answers in a row, read when the sheet opens.
    Q_PROPERTY(int run MEMBER m_run NOTIFY inputsChanged)
    Q_PROPERTY(AttemptRef attempt MEMBER m_attempt NOTIFY inputsChanged)
    Q_PROPERTY(QString phrase READ phrase NOTIFY phraseChanged)
    Q_PROPERTY(QString explanation READ explanation NOTIFY inputsChanged)
    Q_PROPERTY(bool sharing READ sharing NOTIFY sharingChanged)
public:
    static constexpr double kFlingVelocity = -280;

    explicit ResultScreenState(QObject *parent = nullptr);
    ~ResultScreenState() override;

    static ResultScreenDeps resolveDeps(ServiceLocator &services);
    void takeDeps() {}

    // The text "Copy text" puts on the clipboard.
    static QString copiedText(const Question &question);

    QString phrase() const { return m_phrase; }
    QString explanation() const;
    bool sharing() const { return m_sharing; }
    bool nextPressed() const { return m_nextPressed; }

    // Once the sheet is built: fixes the phrase, and after the first frame
    // tells the attempt the explanation is shown.
    Q_INVOKABLE void start();
    // `_onNext`: continues once.
    Q_INVOKABLE void next();
    // A horizontal drag ended at this velocity (logical pixels per second).
    Q_INVOKABLE void dragEnded(double velocityX);
    Q_INVOKABLE void copyText();
    Q_INVOKABLE void share();
    Q_INVOKABLE void factLinkOpened();
    Q_INVOKABLE void citationOpened();

    // Shares the question as a fact card; none: the share card service's.
    std::function<QCoro::Task<>(QuestionPtr)> shareFactCard;

signals:
    void inputsChanged();
    void phraseChanged();
    void sharingChanged();
    void nextRequested();
    void snackRequested(const QString &message, int durationMs);

private:
    friend class ResultScreenStateProbe;
    // The headline for the verdict, the question and the run.
    static QString _pickPhrase(bool correct, const Question &question, int run, RandomSource *random);
    QCoro::Task<> _share();
    void setSharing(bool sharing);

    QuestionRef m_question;
    bool m_correct = false;
    int m_run = 0;
    AttemptRef m_attempt;
    QString m_phrase;
    bool m_started = false;
    bool m_nextPressed = false;
    bool m_sharing = false;
};
