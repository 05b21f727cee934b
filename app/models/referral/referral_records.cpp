/*
 * Turns parsed JSON answers into referral values, and the questions of an attempt back into
 * compact JSON text. Both parse functions check before they store: a missing key, a wrong type or
 * a value out of range ends in refuse, so the half-built local object is dropped and the caller
 * gets a whole value or an exception. The small predicates only answer yes or no and leave the
 * choice of error text to the parser. Within each parser the order matters, because typed reads
 * such as get_ref rely on a type check made just before.
 */
#include "models/referral/referral_records.h"

#include "utils/compact_json.h"
#include "utils/local_time.h"
#include "utils/strict_fields.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

#include <string_view>

bool referralReference(const QString &value)
{
    return isLowerHex64(value);
}

bool referralReference(const Json &value)
{
    return isLowerHex64(value);
}

bool referralReference(const OrderedJson &value)
{
    return isLowerHex64(value);
}

namespace {

// Because this never returns, the parsers can dereference an iterator or an optional right after a
// failed check without an else branch.
[[noreturn]] void refuse(const char *text)
{
    throw JsonFormatError(std::string(text));
}

bool isOneOf(const Json &value, std::initializer_list<std::string_view> allowed)
{
    if (!value.is_string())
        return false;
    // Legal only after the is_string test: on another type get_ref throws the JSON library's own
    // type error instead of JsonFormatError.
    const std::string &text = value.get_ref<const std::string &>();
    for (std::string_view option : allowed) {
        if (text == option)
            return true;
    }
    return false;
}

// Absent and null read alike: nothing.
const Json *member(const Json &object, std::string_view key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    // The pointer refers into the JSON passed in, so it is usable only while that JSON lives
    // unchanged.
    return &*it;
}

bool isDayShape(const Json &value)
{
    // Built once and shared by later calls. \A and \z bind the whole text, whereas $ would also
    // accept a trailing line break. Only the shape counts: 2025-99-00 passes and 2025-1-05 does
    // not.
    static const QRegularExpression shape(QStringLiteral(R"(\A[0-9]{4}-[0-9]{2}-[0-9]{2}\z)"));
    return value.is_string() && shape.match(json_util::toQString(value.get_ref<const std::string &>())).hasMatch();
}

// Not blank once white space is trimmed from both ends.
bool isFilledText(const Json &value)
{
    return value.is_string() && !json_util::toQString(value.get_ref<const std::string &>()).trimmed().isEmpty();
}

std::optional<QString> optionalText(const Json *value)
{
    // A null pointer stands for an absent field. Anything else must already have been checked to
    // be a string, since no type test is made here.
    if (!value)
        return std::nullopt;
    return json_util::toQString(value->get_ref<const std::string &>());
}

} // namespace

ReferralSnapshot ReferralSnapshot::parse(const Json &value)
{
    constexpr const char *invalidState = "Invalid referral state.";
    constexpr const char *invalidSlot = "Invalid referral slot.";
    if (!value.is_object())
        refuse(invalidState);
    const auto eligibility = value.find("recipient_eligibility");
    const auto optIn = value.find("activity_opt_in");
    const auto list = value.find("slots");
    // Each end() test stands before the dereference it protects, so the order inside the condition
    // must stay. A null under one of these keys is refused by its type test, unlike the optional
    // fields read through member.
    if (eligibility == value.end() || !isOneOf(*eligibility, {"new_account", "ineligible"}) || optIn == value.end()
        || !optIn->is_boolean() || list == value.end() || !list->is_array())
        refuse(invalidState);

    ReferralSnapshot snapshot;
    for (const Json &element : *list) {
        if (!element.is_object())
            refuse(invalidSlot);
        const auto number = element.find("slot");
        const auto generation = element.find("generation");
        const auto milestone = element.find("milestone");
        // The range is tested on the 64-bit value, before the narrowing to int below: 4294967297
        // is refused here instead of wrapping round to slot 1.
        if (number == element.end() || !json_util::isInteger(*number) || number->get<qint64>() < 1
            || number->get<qint64>() > 3)
            refuse(invalidSlot);
        if (generation == element.end() || !json_util::isInteger(*generation) || generation->get<qint64>() < 0)
            refuse(invalidSlot);
        if (milestone == element.end() || !isOneOf(*milestone, {"empty", "invited", "joined", "qualified"}))
            refuse(invalidSlot);
        const Json *invitation = member(element, "invitation_id");
        const Json *expires = member(element, "expires_on");
        const Json *activity = member(element, "activity");
        // The optional fields may be absent or null, but one that is present with a wrong type or
        // value refuses the whole answer.
        if ((invitation && !referralReference(*invitation)) || (expires && !isDayShape(*expires))
            || (activity && !isOneOf(*activity, {"active_this_week", "no_recent_activity"})))
            refuse(invalidSlot);

        ReferralSlot slot;
        slot.m_slot = int(number->get<qint64>());
        slot.m_generation = generation->get<qint64>();
        slot.m_milestone = json_util::toQString(milestone->get_ref<const std::string &>());
        slot.m_invitationId = optionalText(invitation);
        slot.m_expiresOn = optionalText(expires);
        slot.m_activity = optionalText(activity);
        snapshot.m_slots.append(std::move(slot));
    }
    // Each number is already known to lie between 1 and 3, so three entries with three different
    // numbers can only be 1, 2 and 3. Slots 1, 2, 2 give a list of three but a set of two and are
    // refused.
    QSet<int> numbers;
    for (const ReferralSlot &slot : snapshot.m_slots)
        numbers.insert(slot.slot());
    if (snapshot.m_slots.size() != 3 || numbers.size() != 3)
        refuse("Incomplete referral slots.");
    // After sorting, index i holds slot i + 1, and the defaulted operator== does not take a mere
    // reordering of the answer for a change.
    std::sort(snapshot.m_slots.begin(), snapshot.m_slots.end(),
              [](const ReferralSlot &a, const ReferralSlot &b) { return a.slot() < b.slot(); });

    // Without a received referral the defaults stay: no milestone, and a quiz that is not
    // completed.
    if (const Json *received = member(value, "received")) {
        constexpr const char *invalidReceived = "Invalid received referral.";
        if (!received->is_object())
            refuse(invalidReceived);
        const auto milestone = received->find("milestone");
        const auto completed = received->find("quiz_completed");
        const auto waiting = received->find("waiting_for_return");
        if (milestone == received->end() || !isOneOf(*milestone, {"joined", "qualified", "revoked", "expired"})
            || completed == received->end() || !completed->is_boolean() || waiting == received->end()
            || !waiting->is_boolean())
            refuse(invalidReceived);
        snapshot.m_receivedMilestone = json_util::toQString(milestone->get_ref<const std::string &>());
        snapshot.m_quizCompleted = completed->get<bool>();
    }
    // isOneOf has already limited the text to two values, so false here means exactly
    // "ineligible".
    snapshot.m_recipientEligible = eligibility->get_ref<const std::string &>() == "new_account";
    snapshot.m_activityOptIn = optIn->get<bool>();
    return snapshot;
}

ReferralAttempt ReferralAttempt::parse(const Json &value)
{
    constexpr const char *invalidQuiz = "Invalid issued quiz.";
    constexpr const char *invalidQuestion = "Invalid issued question.";
    if (!value.is_object())
        refuse(invalidQuiz);
    const auto expires = value.find("expires_at");
    const auto id = value.find("attempt_id");
    const auto questions = value.find("questions");
    if (expires == value.end() || !expires->is_string() || id == value.end() || !referralReference(*id)
        || questions == value.end() || !questions->is_array() || questions->size() != 5)
        refuse(invalidQuiz);
    // A time without an offset is the device's local time.
    const std::optional<QDateTime> deadline
        = parseIsoDateTime(json_util::toQString(expires->get_ref<const std::string &>()), LocalZone::system());
    if (!deadline)
        refuse(invalidQuiz);

    ReferralAttempt attempt;
    QSet<qint64> seen;
    for (const Json &element : *questions) {
        // The mere presence of an answer key is enough to refuse the question, even when its value
        // is null.
        if (!element.is_object() || element.contains("correct_index") || element.contains("correct"))
            refuse(invalidQuestion);
        const auto questionId = element.find("question_id");
        const auto text = element.find("question");
        const auto type = element.find("type");
        const auto options = element.find("options");
        // The id is read as a number only once isInteger has passed. An id already seen in this
        // attempt is refused too, so ids are unique within it.
        if (questionId == element.end() || !json_util::isInteger(*questionId) || questionId->get<qint64>() < 1
            || seen.contains(questionId->get<qint64>()))
            refuse(invalidQuestion);
        if (text == element.end() || !isFilledText(*text) || type == element.end()
            || !isOneOf(*type, {"mcq", "binary"}))
            refuse(invalidQuestion);
        if (options == element.end() || !options->is_array() || options->size() < 2 || options->size() > 4)
            refuse(invalidQuestion);
        ReferralQuestion question;
        for (const Json &option : *options) {
            if (!isFilledText(option))
                refuse(invalidQuestion);
            // Kept as received: isFilledText trims only a copy for its test, so spaces around an
            // option survive.
            question.m_options.append(json_util::toQString(option.get_ref<const std::string &>()));
        }
        question.m_questionId = questionId->get<qint64>();
        question.m_question = json_util::toQString(text->get_ref<const std::string &>());
        seen.insert(question.m_questionId);
        attempt.m_questions.append(std::move(question));
    }
    attempt.m_attemptId = json_util::toQString(id->get_ref<const std::string &>());
    // The instant stays the same and only its form changes: 10:00+02:00 is kept as 08:00 UTC.
    attempt.m_expiresAt = deadline->toUTC();
    return attempt;
}

std::string ReferralAttempt::questionsText() const
{
    // The attempt id and the deadline are left out, so two attempts with the same questions give
    // equal text. Order is kept, so swapped questions or options give a different one.
    Json list = Json::array();
    for (const ReferralQuestion &question : m_questions) {
        Json options = Json::array();
        for (const QString &option : question.options())
            options.push_back(json_util::toStd(option));
        list.push_back(Json{{"question_id", question.questionId()},
                            {"question", json_util::toStd(question.question())},
                            {"options", std::move(options)}});
    }
    return compactJson(list);
}
