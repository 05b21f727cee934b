#pragma once

#include "services/content/question_service.h"
#include "services/rooms/quiz_room_transport.h"

#include <QObject>
#include <qqmlregistration.h>

#include <memory>

// How QML hands the app's room transport to a room page: the page shares
// it, it never owns nor disposes it.
class QuizRoomTransportLink : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the app")
public:
    explicit QuizRoomTransportLink(std::shared_ptr<QuizRoomTransport> transport, QObject *parent = nullptr)
        : QObject(parent), m_transport(std::move(transport))
    {
    }
    const std::shared_ptr<QuizRoomTransport> &transport() const { return m_transport; }

private:
    std::shared_ptr<QuizRoomTransport> m_transport;
};

// How QML hands the question service to a page that builds on it.
class QuestionServiceLink : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the app")
public:
    explicit QuestionServiceLink(std::shared_ptr<QuestionService> questions, QObject *parent = nullptr)
        : QObject(parent), m_questions(std::move(questions))
    {
    }
    const std::shared_ptr<QuestionService> &questions() const { return m_questions; }

private:
    std::shared_ptr<QuestionService> m_questions;
};
