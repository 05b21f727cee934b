#pragma once

#include "models/quiz/question.h"

#include <QObject>
#include <QString>
#include <qqmlregistration.h>

// A question as QML holds it: a shared, read-only handle. Views read the
// record itself through their C++ state; QML only needs the id and kind.
class QuestionRef {
    Q_GADGET
    QML_VALUE_TYPE(questionRef)
    Q_PROPERTY(bool valid READ isValid CONSTANT)
    // The id as a QML number (ids stay far below 2^53).
    Q_PROPERTY(double idNumber READ idNumber CONSTANT)
    Q_PROPERTY(QString typeName READ typeName CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
public:
    QuestionRef() = default;
    explicit QuestionRef(QuestionPtr question) : m_question(std::move(question)) {}

    bool isValid() const { return m_question != nullptr; }
    qint64 id() const { return m_question ? m_question->id : 0; }
    double idNumber() const { return double(id()); }
    QString typeName() const { return m_question ? m_question->typeName() : QString(); }
    QString text() const { return m_question ? m_question->question : QString(); }
    const QuestionPtr &get() const { return m_question; }

    bool operator==(const QuestionRef &other) const { return m_question == other.m_question; }
    bool operator!=(const QuestionRef &other) const { return !(*this == other); }

private:
    QuestionPtr m_question;
};

Q_DECLARE_METATYPE(QuestionRef)
