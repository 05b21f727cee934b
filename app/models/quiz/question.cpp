/*
 * Turns JSON objects into quiz questions and answers queries on them. Reading makes one pass over
 * the members: a name table maps each known key to a field, small readers check the JSON type and
 * throw QuestionFormatError, and what depends on the finished fields (kind, lower-case options,
 * fact hash, stored source text) is worked out after the loop. tryFromJson adds checks for usable
 * content and turns failures into null. Since questions are shared as const pointers, shuffling
 * builds a new object instead of changing one, and the correct index moves along with its option.
 */
#include "models/quiz/question.h"

#include "utils/random_source.h"

#include "utils/compact_json.h"
#include "utils/json_util.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string_view>
#include <unordered_map>

using ordered_json = OrderedJson;

namespace {

// Named once because the field table and the source text filter must agree on the same key.
constexpr std::string_view kIntroducedOn = "introduced_on";

// Being noreturn lets the readers below end in a call to this without returning a value on that
// path.
[[noreturn]] void fail(std::string_view key, const char *what)
{
    throw QuestionFormatError(std::string("question member \"") + std::string(key) + "\" " + what);
}

QString text(const ordered_json &value, std::string_view key)
{
    if (!value.is_string())
        fail(key, "is not a text");
    return json_util::toQString(value.get_ref<const std::string &>());
}

// Integer part of a JSON number (truncated toward zero); outside 64 bits it is the wrong type.
qint64 integerPart(const ordered_json &value, std::string_view key)
{
    switch (value.type()) {
    case ordered_json::value_t::number_integer:
        return value.get<qint64>();
    case ordered_json::value_t::number_unsigned: {
        const auto u = value.get<quint64>();
        // Checked before the cast: 9223372036854775808 is a valid unsigned token but has no qint64
        // counterpart.
        if (u > quint64(std::numeric_limits<qint64>::max()))
            fail(key, "is out of range");
        return qint64(u);
    }
    case ordered_json::value_t::number_float: {
        // 2.9 becomes 2 and -2.9 becomes -2. The range test has to come before the cast, as
        // converting a double outside the target range is undefined behaviour.
        const double t = std::trunc(value.get<double>());
        // 2^63 is exactly representable; everything in [-2^63, 2^63) fits.
        if (!std::isfinite(t) || t < -9223372036854775808.0 || t >= 9223372036854775808.0)
            fail(key, "is out of range");
        return qint64(t);
    }
    default:
        fail(key, "is not a number");
    }
}

// An integer token (1.0 is not one) within 64 bits.
qint64 integerToken(const ordered_json &value, std::string_view key)
{
    // The library counts unsigned tokens as integers too, so they are excluded here and get their
    // own range check below.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<qint64>();
    if (value.is_number_unsigned()) {
        const auto u = value.get<quint64>();
        if (u <= quint64(std::numeric_limits<qint64>::max()))
            return qint64(u);
    }
    fail(key, "is not an integer");
}

// Keeps integer tokens as qint64 and the rest as double, so 5 and 5.0 end up in different variant
// alternatives. An integer above the qint64 range is not refused as in integerPart; it becomes a
// double and may lose its low digits.
QuestionNumber number(const ordered_json &value, std::string_view key)
{
    switch (value.type()) {
    case ordered_json::value_t::number_integer:
        return value.get<qint64>();
    case ordered_json::value_t::number_unsigned: {
        const auto u = value.get<quint64>();
        if (u <= quint64(std::numeric_limits<qint64>::max()))
            return qint64(u);
        return double(u);
    }
    case ordered_json::value_t::number_float:
        return value.get<double>();
    default:
        fail(key, "is not a number");
    }
}

bool boolean(const ordered_json &value, std::string_view key)
{
    if (!value.is_boolean())
        fail(key, "is not a boolean");
    return value.get<bool>();
}

// Returns a reference into the given value, which must outlive its use; nothing is copied.
const ordered_json::array_t &list(const ordered_json &value, std::string_view key)
{
    if (!value.is_array())
        fail(key, "is not a list");
    return value.get_ref<const ordered_json::array_t &>();
}

// A single item that is not a text fails the whole list, and the error names the member, not the
// position of the item.
QStringList textList(const ordered_json &value, std::string_view key)
{
    const auto &items = list(value, key);
    QStringList out;
    out.reserve(qsizetype(items.size()));
    for (const auto &item : items)
        out.append(text(item, key));
    return out;
}

// Null for a missing member or a JSON null: both read as absent.
const ordered_json *member(const ordered_json &object, std::string_view key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

enum class Field {
    type, id, category, subcategory, question, options, correctIndex, explanation, dataSource,
    sourceIds, factId, factRevision, relatedQuestionIds, primaryFood, isAnimalCorrect,
    difficulty, rankItems, rankAscending, rankUnit, rankBy, sliderMin, sliderMax, sliderAnswer,
    sliderStep, sliderUnit, sliderTolerance, matchPairs, statements, lieIndex, introducedOn,
};

const std::unordered_map<std::string_view, Field> &fieldTable()
{
    // Built on first use and shared afterwards. The keys are views into string literals, which
    // live as long as the program; a view of a temporary string would dangle.
    static const std::unordered_map<std::string_view, Field> table {
        {"type", Field::type},
        {"id", Field::id},
        {"category", Field::category},
        {"subcategory", Field::subcategory},
        {"question", Field::question},
        {"options", Field::options},
        {"correct_index", Field::correctIndex},
        {"explanation", Field::explanation},
        {"data_source", Field::dataSource},
        {"source_ids", Field::sourceIds},
        {"fact_id", Field::factId},
        {"fact_revision", Field::factRevision},
        {"related_question_ids", Field::relatedQuestionIds},
        {"primary_food", Field::primaryFood},
        {"is_animal_correct", Field::isAnimalCorrect},
        {"difficulty", Field::difficulty},
        {"rank_items", Field::rankItems},
        {"rank_ascending", Field::rankAscending},
        {"rank_unit", Field::rankUnit},
        {"rank_by", Field::rankBy},
        {"slider_min", Field::sliderMin},
        {"slider_max", Field::sliderMax},
        {"slider_answer", Field::sliderAnswer},
        {"slider_step", Field::sliderStep},
        {"slider_unit", Field::sliderUnit},
        {"slider_tolerance", Field::sliderTolerance},
        {"match_pairs", Field::matchPairs},
        {"statements", Field::statements},
        {"lie_index", Field::lieIndex},
        {kIntroducedOn, Field::introducedOn},
    };
    return table;
}

// Compact JSON of the object without its "introduced_on" member, keys in read order.
std::string sourceTextWithoutIntroducedOn(const ordered_json &object, bool hasIntroducedOn)
{
    if (!hasIntroducedOn)
        return compactJson(object);
    // {"id":7,"introduced_on":"x","type":"rank"} comes out as {"id":7,"type":"rank"}.
    std::string out = "{";
    bool first = true;
    for (const auto &[key, value] : object.get_ref<const ordered_json::object_t &>()) {
        if (key == kIntroducedOn)
            continue;
        // The comma goes before every written member but the first, so skipping introduced_on
        // leaves no stray comma wherever it stands.
        if (!first)
            out += ',';
        first = false;
        // The key goes through the encoder as a JSON string, so quotes and backslashes in it are
        // escaped.
        out += compactJson(ordered_json(key));
        out += ':';
        out += compactJson(value);
    }
    out += '}';
    return out;
}

} // namespace

// Order and length are kept, so entry i is the lower-case form of text i.
QStringList lowerCase(const QStringList &texts)
{
    QStringList lower;
    lower.reserve(texts.size());
    for (const auto &text : texts)
        lower.append(text.toLower());
    return lower;
}

QString questionTypeName(QuestionType type)
{
    switch (type) {
    case QuestionType::mcq: return QStringLiteral("mcq");
    case QuestionType::binary: return QStringLiteral("binary");
    case QuestionType::rank: return QStringLiteral("rank");
    case QuestionType::slider: return QStringLiteral("slider");
    case QuestionType::match: return QStringLiteral("match");
    case QuestionType::twoTruthsLie: return QStringLiteral("two_truths_lie");
    }
    // Reached only by a value outside the enumerators. The switch has no default label, so a
    // compiler can warn when a new kind is left out.
    return QStringLiteral("mcq");
}

double questionNumberToDouble(const QuestionNumber &number)
{
    // Integers beyond 2^53 in size may be rounded here, as a double cannot hold all of them.
    return std::visit([](auto v) { return double(v); }, number);
}

// Errors name the enclosing rank_items member rather than label or value. A null label or value
// counts as missing, because member() returns nullptr for both.
RankItem RankItem::fromJson(const ordered_json &json)
{
    if (!json.is_object())
        fail("rank_items", "holds an item that is not an object");
    const auto *label = member(json, "label");
    const auto *value = member(json, "value");
    if (!label || !value)
        fail("rank_items", "holds an item without label or value");
    return RankItem {text(*label, "rank_items"), number(*value, "rank_items")};
}

// Follows the pattern of RankItem::fromJson, but both sides must be texts: a bare number on the
// right is refused.
MatchPair MatchPair::fromJson(const ordered_json &json)
{
    if (!json.is_object())
        fail("match_pairs", "holds a pair that is not an object");
    const auto *left = member(json, "left");
    const auto *right = member(json, "right");
    if (!left || !right)
        fail("match_pairs", "holds a pair without left or right");
    return MatchPair {text(*left, "match_pairs"), text(*right, "match_pairs")};
}

// Compares exactly, case included: "Rank" is not recognised and ends as mcq, like any other
// unknown name.
QuestionType Question::_typeFromString(const QString &name)
{
    if (name == QLatin1String("rank"))
        return QuestionType::rank;
    if (name == QLatin1String("slider"))
        return QuestionType::slider;
    if (name == QLatin1String("match"))
        return QuestionType::match;
    if (name == QLatin1String("two_truths_lie"))
        return QuestionType::twoTruthsLie;
    if (name == QLatin1String("binary"))
        return QuestionType::binary;
    return QuestionType::mcq;
}

QuestionPtr Question::fromJson(const ordered_json &json)
{
    if (!json.is_object())
        throw QuestionFormatError("question is not an object");

    // Owned by a shared_ptr from the start, because shared_from_this() in shuffledOptions() throws
    // on an object that no shared_ptr owns.
    auto q = std::make_shared<Question>(Key {});
    // Held back until the loop ends: without a type the kind depends on the option count, and the
    // members may come in any order.
    std::optional<QString> typeName;
    bool hasIntroducedOn = false;
    const auto &fields = fieldTable();

    // One pass over the members; unknown members live on only in sourceJson.
    for (const auto &[key, value] : json.get_ref<const ordered_json::object_t &>()) {
        const auto found = fields.find(key);
        if (found == fields.end())
            continue;
        // Tested before the null check, so that a null introduced_on is also left out of
        // sourceJson.
        if (found->second == Field::introducedOn) {
            hasIntroducedOn = true;
            continue;
        }
        // Null leaves the field at its default, such as "unknown" for category or 3 for
        // difficulty, instead of failing the type check.
        if (value.is_null())
            continue;
        switch (found->second) {
        case Field::type: typeName = text(value, key); break;
        case Field::id: q->id = integerPart(value, key); break;
        case Field::category: q->category = text(value, key); break;
        case Field::subcategory: q->subcategory = text(value, key); break;
        case Field::question: q->question = text(value, key); break;
        case Field::options: q->options = textList(value, key); break;
        case Field::correctIndex: q->correctIndex = integerPart(value, key); break;
        case Field::explanation: q->_explanation = text(value, key); break;
        case Field::dataSource: q->dataSource = text(value, key); break;
        case Field::sourceIds: q->sourceIds = textList(value, key); break;
        case Field::factId: q->factId = text(value, key); break;
        case Field::factRevision: q->factRevision = integerPart(value, key); break;
        // Stricter than id: 12.0 reads as 12 there but fails here, and one failing entry rejects
        // the whole question.
        case Field::relatedQuestionIds: {
            const auto &items = list(value, key);
            q->relatedQuestionIds.reserve(qsizetype(items.size()));
            for (const auto &item : items)
                q->relatedQuestionIds.append(integerToken(item, key));
            break;
        }
        case Field::primaryFood: q->primaryFood = text(value, key); break;
        case Field::isAnimalCorrect: q->isAnimalCorrect = boolean(value, key); break;
        case Field::difficulty:
            // Values outside 1 to 5 are pulled in, not refused: 0 gives 1, 9 gives 5, and 4.8 is
            // truncated to 4.
            q->difficulty = int(std::clamp<qint64>(integerPart(value, key), 1, 5));
            break;
        // An empty JSON list gives a present but empty rankItems, while a missing member leaves it
        // without a value.
        case Field::rankItems: {
            QList<RankItem> items;
            for (const auto &item : list(value, key))
                items.append(RankItem::fromJson(item));
            q->rankItems = std::move(items);
            break;
        }
        case Field::rankAscending: q->rankAscending = boolean(value, key); break;
        case Field::rankUnit: q->rankUnit = text(value, key); break;
        case Field::rankBy: q->rankBy = text(value, key); break;
        case Field::sliderMin: q->sliderMin = number(value, key); break;
        case Field::sliderMax: q->sliderMax = number(value, key); break;
        case Field::sliderAnswer: q->sliderAnswer = number(value, key); break;
        case Field::sliderStep: q->sliderStep = number(value, key); break;
        case Field::sliderUnit: q->sliderUnit = text(value, key); break;
        case Field::sliderTolerance: q->sliderTolerance = number(value, key); break;
        case Field::matchPairs: {
            QList<MatchPair> pairs;
            for (const auto &item : list(value, key))
                pairs.append(MatchPair::fromJson(item));
            q->matchPairs = std::move(pairs);
            break;
        }
        case Field::statements: q->statements = textList(value, key); break;
        case Field::lieIndex: q->lieIndex = integerPart(value, key); break;
        // Not reached, since the loop has already skipped this key; it keeps the switch complete
        // over Field.
        case Field::introducedOn: break;
        }
    }

    // Hashes the UTF-16 units in place. std::hash promises equal results only within one run of
    // the program, so the value must not be stored, and equal hashes alone do not prove equal
    // facts.
    if (q->factId)
        q->_factIdHash = std::hash<std::u16string_view> {}(
            std::u16string_view(reinterpret_cast<const char16_t *>(q->factId->utf16()), size_t(q->factId->size())));
    q->m_optionsInLowerCase = lowerCase(q->options);
    // A given type wins, even if unknown: such a name with two options is mcq, not binary. Only a
    // missing or null type lets the option count decide.
    if (typeName)
        q->type = _typeFromString(*typeName);
    else
        q->type = q->options.size() == 2 ? QuestionType::binary : QuestionType::mcq;

    // Encoding trouble is rethrown so that it reaches callers as the same type as the other
    // reading errors.
    try {
        q->sourceJson = json_util::toQString(sourceTextWithoutIntroducedOn(json, hasIntroducedOn));
    } catch (const JsonFormatError &error) {
        // Only a value built in memory can fail here (text that is not UTF-8).
        throw QuestionFormatError(std::string("question cannot be encoded: ") + error.what());
    }
    return q;
}

QuestionPtr Question::tryFromJson(const ordered_json &json) noexcept
{
    try {
        auto q = fromJson(json);
        // 0 and the empty text are also the defaults, so this refuses questions that lack either
        // member.
        if (q->id == 0 || q->question.isEmpty())
            return nullptr;
        // The kind is already settled here, so a question with neither type nor options counts as
        // mcq and is refused.
        if ((q->type == QuestionType::mcq || q->type == QuestionType::binary) && q->options.isEmpty())
            return nullptr;
        return q;
    } catch (const std::exception &) {
        return nullptr;
    }
}

QString Question::explanation() const
{
    // lieIndex counts from 0 and is taken from the JSON unchecked, so its range is tested here
    // before it is used to pick a statement.
    if (type != QuestionType::twoTruthsLie || !statements || !lieIndex || *lieIndex < 0
        || *lieIndex >= statements->size())
        return _explanation;
    // Compiled once for all calls. \A ties the match to the start of the text, so the same phrase
    // further on is left alone.
    static const QRegularExpression opening(
        QStringLiteral("\\AThe lie is the (first|second|third)\\."),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = opening.match(_explanation);
    if (!match.hasMatch())
        return _explanation;
    // With lieIndex 1 and statements A, B, C, "The lie is the second. It melts." becomes "The lie:
    // “B” It melts." The statement is picked by lieIndex; the matched ordinal is not read.
    return QStringLiteral("The lie: \u201C") + statements->at(qsizetype(*lieIndex))
        + QStringLiteral("\u201D") + _explanation.mid(match.capturedEnd());
}

bool Question::isInteractive() const
{
    return type == QuestionType::rank || type == QuestionType::slider || type == QuestionType::match
        || type == QuestionType::twoTruthsLie;
}

// Gives the same answer whichever question is asked, as a related id listed on one side is enough.
bool Question::sharesFactWith(const Question &other) const
{
    if (id == other.id)
        return true;
    // Both must have a factId; two questions without one are not taken to share a fact.
    if (factId && other.factId && *factId == *other.factId)
        return true;
    return relatedQuestionIds.contains(other.id) || other.relatedQuestionIds.contains(id);
}

QuestionPtr Question::shuffledOptions(RandomSource &random) const
{
    // Binary questions keep their option order too, and no random number is drawn for them.
    if (type != QuestionType::mcq)
        return shared_from_this();
    // Positions are shuffled instead of texts, so the correct option can be followed even when two
    // options read the same.
    std::vector<qsizetype> positions(size_t(options.size()));
    std::iota(positions.begin(), positions.end(), qsizetype(0));
    // Fisher-Yates over the given source, so a seeded one gives a known order.
    for (size_t i = positions.size(); i > 1; --i)
        std::swap(positions[i - 1], positions[size_t(random.nextInt(int(i)))]);

    QStringList shuffled;
    shuffled.reserve(options.size());
    // Options A, B, C with correctIndex 0 and positions 2, 0, 1 become C, A, B, and the new index
    // is 1. It stays -1 if correctIndex pointed outside the options.
    qint64 newCorrect = -1;
    for (size_t i = 0; i < positions.size(); ++i) {
        shuffled.append(options.at(positions[i]));
        if (positions[i] == correctIndex)
            newCorrect = qint64(i);
    }
    return _copyWithOptions(shuffled, newCorrect);
}

// Copies member by member, so a field added to Question must be added here as well, or shuffled
// questions fall back to its default.
QuestionPtr Question::_copyWithOptions(const QStringList &newOptions, qint64 newCorrectIndex) const
{
    auto copy = std::make_shared<Question>(Key {});
    // Still the text as read, so it shows the options in their earlier order.
    copy->sourceJson = sourceJson;
    copy->id = id;
    copy->category = category;
    copy->subcategory = subcategory;
    copy->question = question;
    copy->options = newOptions;
    // Made anew, because it has to line up with the new option order.
    copy->m_optionsInLowerCase = lowerCase(newOptions);
    copy->correctIndex = newCorrectIndex;
    // Takes the resolved text. Resolving it again changes nothing, since a replaced opening no
    // longer matches the pattern.
    copy->_explanation = explanation();
    copy->dataSource = dataSource;
    copy->sourceIds = sourceIds;
    copy->factId = factId;
    copy->_factIdHash = _factIdHash;
    copy->factRevision = factRevision;
    copy->relatedQuestionIds = relatedQuestionIds;
    copy->primaryFood = primaryFood;
    copy->isAnimalCorrect = isAnimalCorrect;
    copy->type = type;
    copy->difficulty = difficulty;
    copy->rankItems = rankItems;
    copy->rankAscending = rankAscending;
    copy->rankUnit = rankUnit;
    copy->rankBy = rankBy;
    copy->sliderMin = sliderMin;
    copy->sliderMax = sliderMax;
    copy->sliderAnswer = sliderAnswer;
    copy->sliderStep = sliderStep;
    copy->sliderUnit = sliderUnit;
    copy->sliderTolerance = sliderTolerance;
    copy->matchPairs = matchPairs;
    copy->statements = statements;
    copy->lieIndex = lieIndex;
    return copy;
}
