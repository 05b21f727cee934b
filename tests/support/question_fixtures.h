#pragma once

#include "models/quiz/answer_judge.h"
#include "models/quiz/question.h"

#include <QByteArray>

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

// Small question objects for tests: a usable mcq question of the given id,
// with `extra` members merged over the defaults (a null member removes one).
inline OrderedJson questionJson(qint64 id, const OrderedJson &extra = OrderedJson::object())
{
    OrderedJson object = {
        {"id", id},
        {"category", "plants"},
        {"subcategory", "sub" + std::to_string(id)},
        {"question", "Question " + std::to_string(id) + "?"},
        {"options", {"A" + std::to_string(id), "B" + std::to_string(id), "C" + std::to_string(id)}},
        {"correct_index", 0},
        {"explanation", "Because."},
        {"difficulty", 3},
    };
    for (const auto &[key, value] : extra.items()) {
        if (value.is_null())
            object.erase(key);
        else
            object[key] = value;
    }
    return object;
}

inline QuestionPtr makeQuestion(qint64 id, const OrderedJson &extra = OrderedJson::object())
{
    auto q = Question::tryFromJson(questionJson(id, extra));
    if (!q)
        throw std::logic_error("fixture question " + std::to_string(id) + " is unreadable");
    return q;
}

inline QByteArray jsonBytes(const OrderedJson &json)
{
    return QByteArray::fromStdString(json.dump());
}

// A judged answer to `question` that is right or wrong as asked, whatever its
// kind. A wrong match or rank answer is the right one short of its last pair
// or item.
inline QuestionOutcome answerTo(const Question &question, bool right)
{
    switch (question.type) {
    case QuestionType::match: {
        QList<MatchJoin> joins;
        for (int i = 0; i < question.matchPairs.value_or(QList<MatchPair>()).size(); ++i)
            joins << MatchJoin{i, i};
        if (!right && !joins.isEmpty())
            joins.removeLast();
        return AnswerJudge::judge(question, GivenAnswer::match(joins));
    }
    case QuestionType::rank: {
        QList<int> order = AnswerJudge::rankOrder(question);
        if (!right && !order.isEmpty())
            order.removeLast();
        return AnswerJudge::judge(question, GivenAnswer::rank(order));
    }
    case QuestionType::slider: {
        const SliderScale scale = SliderScale::of(question);
        return AnswerJudge::judge(question, GivenAnswer::slider(right ? scale.target : scale.target + 2 * scale.tolerance + 1));
    }
    case QuestionType::twoTruthsLie: {
        const int lie = int(question.lieIndex.value_or(0));
        return AnswerJudge::judge(question, GivenAnswer::choice(right ? lie : lie + 1));
    }
    case QuestionType::mcq:
    case QuestionType::binary:
        break;
    }
    const int options = std::max(2, int(question.options.size()));
    return AnswerJudge::judge(question, GivenAnswer::choice(int(right ? question.correctIndex : (question.correctIndex + 1) % options)));
}
