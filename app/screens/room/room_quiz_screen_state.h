#pragma once

#include "room_view.h"
#include "utils/engine_services.h"
#include "utils/value_list_model.h"
#include "widgets/snack_bar_queue.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlregistration.h>

#include <memory>

class QuestionService;
class QuizRoomTransport;
class RoomQuizCoordinator;

struct RoomQuizScreenDeps {
    // Each is none in a build without rooms; the page then stays at its entry.
    std::shared_ptr<QuestionService> questions;
    std::shared_ptr<QuizRoomTransport> transport;
};


// The live room page: makes the room coordinator over the app's transport
// and question service, follows its notifications and
// turns each of them into what the current view shows. Every action starts
// one coordinator operation and returns at once; outcomes come back as
// notifications.
class RoomQuizScreenState : public QObject, public ResolvedFromEngine<RoomQuizScreenState, RoomQuizScreenDeps> {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(SnackBarQueue *snackBars MEMBER m_snackBars NOTIFY snackBarsChanged)

    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QString viewKey READ viewKey NOTIFY phaseChanged)
    Q_PROPERTY(bool isHost READ isHost NOTIFY phaseChanged)

    Q_PROPERTY(QString codeText READ codeText WRITE setCodeText NOTIFY codeTextChanged)

    Q_PROPERTY(QString lobbyHeading READ lobbyHeading NOTIFY lobbyChanged)
    Q_PROPERTY(QString roomCode READ roomCode NOTIFY lobbyChanged)
    Q_PROPERTY(QString memberLine READ memberLine NOTIFY lobbyChanged)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY lobbyChanged)
    Q_PROPERTY(bool canStart READ canStart NOTIFY lobbyChanged)

    Q_PROPERTY(int questionNumber READ questionNumber NOTIFY questionChanged)
    Q_PROPERTY(double progress READ progress NOTIFY questionChanged)
    Q_PROPERTY(QString questionText READ questionText NOTIFY questionChanged)
    Q_PROPERTY(ValueListModelBase *options READ options CONSTANT)
    Q_PROPERTY(bool answered READ answered NOTIFY answerChanged)
    Q_PROPERTY(QString verdict READ verdict NOTIFY answerChanged)
    Q_PROPERTY(bool verdictPositive READ verdictPositive NOTIFY answerChanged)
    Q_PROPERTY(QString explanation READ explanation NOTIFY answerChanged)
    Q_PROPERTY(QString advanceLabel READ advanceLabel NOTIFY answerChanged)
    Q_PROPERTY(QString waitingLine READ waitingLine NOTIFY answerChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY answerChanged)

    Q_PROPERTY(QString scoreLine READ scoreLine NOTIFY outcomeChanged)
    Q_PROPERTY(QString unavailableText READ unavailableText NOTIFY outcomeChanged)
public:
    enum Phase { Idle, Connecting, Lobby, Question, Finished, Unavailable };
    Q_ENUM(Phase)

    explicit RoomQuizScreenState(QObject *parent = nullptr);
    ~RoomQuizScreenState() override;

    static RoomQuizScreenDeps resolveDeps(ServiceLocator &services);
    void takeDeps();

    // Null in a build without rooms.
    RoomQuizCoordinator *coordinator() const { return m_coordinator.get(); }

    Phase phase() const { return m_phase; }
    // The view's identity: "room-entry", "room-question-2"...
    QString viewKey() const;
    bool isHost() const { return m_isHost; }

    QString codeText() const { return m_codeText; }
    // Keeps what the code field may hold (see filterCode).
    void setCodeText(const QString &text);
    // Only the room-code alphabet (no I, O, 0 or 1, either case), cut to
    // six characters; anything else typed or pasted is dropped.
    Q_INVOKABLE static QString filterCode(const QString &text);

    QString lobbyHeading() const { return m_lobby.heading; }
    QString roomCode() const { return m_lobby.roomCode; }
    QString memberLine() const { return m_lobby.memberLine; }
    QString statusLine() const { return m_lobby.statusLine; }
    bool canStart() const { return m_lobby.canStart; }

    int questionNumber() const { return m_question.number; }
    double progress() const { return m_question.number / double(RoomView::kQuestions); }
    QString questionText() const { return m_question.text; }
    ValueListModelBase *options() { return &m_options; }
    bool answered() const { return m_answer.answered; }
    QString verdict() const { return m_answer.verdict; }
    bool verdictPositive() const { return m_answer.positive; }
    QString explanation() const { return m_answer.explanation; }
    QString advanceLabel() const { return m_answer.advanceLabel; }
    QString waitingLine() const { return m_answer.waitingLine; }
    QString notice() const { return m_answer.notice; }

    QString scoreLine() const { return m_outcome.scoreLine; }
    QString unavailableText() const { return m_outcome.unavailableText; }

    Q_INVOKABLE void host();
    // Joins with the code field's text as typed: the transport checks it.
    Q_INVOKABLE void join();
    Q_INVOKABLE void start();
    Q_INVOKABLE void answer(int optionIndex);
    Q_INVOKABLE void next();
    Q_INVOKABLE void leave();
    // Puts the room code on the clipboard and says so in a message bar.
    Q_INVOKABLE void copyCode();

signals:
    void snackBarsChanged();
    void phaseChanged();
    void codeTextChanged();
    void lobbyChanged();
    void questionChanged();
    void answerChanged();
    void outcomeChanged();

private:
    void _refresh();
    void dispose();

    QPointer<SnackBarQueue> m_snackBars;
    std::unique_ptr<RoomQuizCoordinator> m_coordinator;

    Phase m_phase = Idle;
    int m_questionIndex = 0;
    bool m_isHost = false;
    QString m_codeText;
    RoomView::Lobby m_lobby;
    RoomView::Question m_question;
    RoomView::Answer m_answer;
    RoomView::Outcome m_outcome;
    ValueListModel<RoomAnswerOption> m_options;
};
