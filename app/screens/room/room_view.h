#pragma once

#include <QList>
#include <QObject>
#include <QString>

class RoomQuizCoordinator;

// One answer button of the room's current question: its text, whether it
// still takes a press, and its outline (a theme colour slot and an alpha).
struct RoomAnswerOption {
    Q_GADGET
    Q_PROPERTY(int optionIndex MEMBER optionIndex)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(bool open MEMBER open)
    Q_PROPERTY(int outlineSlot MEMBER outlineSlot)
    Q_PROPERTY(int outlineAlpha MEMBER outlineAlpha)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(QString mark MEMBER mark)
public:
    int optionIndex = 0;
    QString text;
    bool open = true;
    int outlineSlot = 6;
    int outlineAlpha = 90;
    // What a screen reader adds once the answers show.
    QString description;
    // An icon beside the right option and a wrong pick, so colour is not the only cue.
    QString mark;
    bool operator==(const RoomAnswerOption &) const = default;
};

// What the live room page shows of its coordinator at one moment, in the
// parts the page follows apart.
struct RoomView {
    struct Lobby {
        QString heading;
        QString roomCode;
        QString memberLine;
        QString statusLine;
        bool canStart = false;
        bool operator==(const Lobby &) const = default;
    };
    struct Question {
        int number = 0;
        QString text;
        bool operator==(const Question &) const = default;
    };
    struct Answer {
        bool answered = false;
        QString verdict;
        bool positive = false;
        QString explanation;
        QString advanceLabel;
        QString waitingLine;
        QString notice;
        bool operator==(const Answer &) const = default;
    };
    struct Outcome {
        QString scoreLine;
        QString unavailableText;
        bool operator==(const Outcome &) const = default;
    };

    Lobby lobby;
    Question question;
    Answer answer;
    Outcome outcome;
    QList<RoomAnswerOption> options;

    static constexpr int kQuestions = 5;

    // The texts and answer outlines for where the room stands: the verdict
    // is the one the coordinator judged and scored.
    static RoomView of(const RoomQuizCoordinator &coordinator);
};
