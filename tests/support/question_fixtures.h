#pragma once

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
