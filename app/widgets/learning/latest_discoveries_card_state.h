#pragma once

#include "links/learning_link.h"
#include "providers/quiz_provider.h"
#include "services/shell/first_frame_gate.h"
#include "utils/engine_services.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlregistration.h>

#include <optional>

struct LatestDiscoveriesCardDeps {
    QPointer<LearningLink> learning;
    QPointer<QuizProvider> quizProvider;
    QPointer<FirstFrameGate> firstFrame;
};

// The newest questions of the bank and a short quiz of them. The bank is
// asked once, when the card is first shown and the window's first frame is
// out; the card takes no space until it names at least one question.
class LatestDiscoveriesCardState : public QObject,
                                   public ResolvedFromEngine<LatestDiscoveriesCardState, LatestDiscoveriesCardDeps> {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY collectionChanged)
    Q_PROPERTY(QString countLine READ countLine NOTIFY collectionChanged)
    Q_PROPERTY(QString playLabel READ playLabel NOTIFY collectionChanged)
    Q_PROPERTY(bool opening READ opening NOTIFY openingChanged)
    // Asking reads the whole bank: the card asks after the first frame.
    Q_PROPERTY(FirstFrameGate *firstFrame READ firstFrame CONSTANT)
public:
    static constexpr int kQuizLength = 5;
    static constexpr const char *kOpenFailed = "Could not open these questions. Try again.";

    using QObject::QObject;

    static LatestDiscoveriesCardDeps resolveDeps(ServiceLocator &services);
    void takeDeps() {}

    bool shown() const { return m_count > 0; }
    QString countLine() const;
    QString playLabel() const { return discoveriesPlayLabel(m_count); }
    bool opening() const { return m_opening; }
    FirstFrameGate *firstFrame() const { return deps().firstFrame; }

    // "Play 1 discovery", "Play 3 discoveries", at most five.
    static QString discoveriesPlayLabel(qint64 count);

    // Once the card is first shown.
    Q_INVOKABLE void start();
    // The button: starts the quiz on the provider; one at a time.
    Q_INVOKABLE void play();

signals:
    void collectionChanged();
    void openingChanged();
    // The provider holds the quiz: the quiz page may open.
    void quizReady();
    void failed(const QString &text);

private:
    QCoro::Task<> _load();
    QCoro::Task<> _play();

    bool m_started = false;
    qint64 m_count = 0;
    QDateTime m_date;
    bool m_opening = false;
};
