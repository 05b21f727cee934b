/*
 * Reads an ingredient observation from a response body and turns it into value objects. Parsing
 * goes from the outside in: the caller's arguments, the envelope with its outcome, then, for a
 * completed outcome only, the model, image, time and candidates. Checks made while parsing go
 * through the refusal held by kContract, whereas the value classes enforce the same limits with
 * std::invalid_argument for code that builds them directly. Both paths share the limits and text
 * helpers at the top, so a changed limit applies to both.
 */
#include "models/photo/ingredient_observation.h"

#include "models/photo/observation_rules.h"
#include "models/photo/text_observation_json.h"

#include <QSet>

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>

using namespace observation_rules;

namespace {

// Both lists name the same seven outcomes in the same order, so a new outcome goes at the same
// place in each and raises the count.
constexpr EnumNames<IngredientObservationOutcome, 7> kOutcomes(
    "IngredientObservationOutcome",
    { "completed", "no_ingredients", "unavailable", "input_refused", "capacity_refused", "cancelled", "expired" },
    { "completed", "noIngredients", "unavailable", "inputRefused", "capacityRefused", "cancelled", "expired" });

// The text of the exception thrown by FridgeObservation repeats this number and has to change with
// it.
constexpr qsizetype kMaxCandidates = 40;
constexpr std::size_t kMaxIdLength = 80;
constexpr qsizetype kMaxNameCodePoints = 200;
constexpr qsizetype kMaxProvenanceCodePoints = 120;

constexpr ResultContract kContract{ "ingredient_observation", "../ingredient-observation.schema.json",
                                    Refusal(kInvalidIngredientObservation) };

// Must not return on a false condition: parse dereferences the observed time right after requiring
// it.
void require(bool condition)
{
    kContract.refusal.require(condition);
}

const std::string &str(const Json &value)
{
    return kContract.refusal.string(value);
}

bool isBoundedText(const QString &text, qsizetype maxCodePoints)
{
    // QString::size would count a character outside the basic plane as two, so the limit is
    // applied to code points.
    return !isBlank(text) && codePointCount(text) <= maxCodePoints;
}

// Accepts or refuses the text as a whole; it is neither trimmed nor shortened to fit.
QString boundedText(const Json &value, qsizetype maxCodePoints)
{
    QString text = json_util::toQString(str(value));
    require(isBoundedText(text, maxCodePoints));
    return text;
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Expects the range to lie inside the text and to hold ASCII digits only; parseUtcTime proves both
// before calling. For "03" the value goes 0, then 3.
int digits(std::string_view text, std::size_t from, std::size_t count)
{
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// "YYYY-MM-DDTHH:MM:SS[.f{1,6}]Z" naming a real UTC date and time; a field out
// of range is refused rather than carried into the next one.
std::optional<QDateTime> parseUtcTime(std::string_view text)
{
    // A "d" stands for any digit and every other character for itself. The shape has 19
    // characters, so the shortest accepted text has 20 with the closing Z.
    constexpr std::string_view shape = "dddd-dd-ddTdd:dd:dd";
    if (text.size() < shape.size() + 1 || text.back() != 'Z')
        return std::nullopt;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == 'd' ? !isAsciiDigit(text[i]) : text[i] != shape[i])
            return std::nullopt;
    }
    // What remains between the seconds and the Z: empty, or a fraction such as ".25".
    const std::string_view rest = text.substr(shape.size(), text.size() - shape.size() - 1);
    int millis = 0;
    if (!rest.empty()) {
        // Two to seven characters means the dot plus one to six digits, so a lone dot is refused.
        if (rest.size() < 2 || rest.size() > 7 || rest[0] != '.')
            return std::nullopt;
        for (std::size_t i = 1; i < rest.size(); ++i) {
            if (!isAsciiDigit(rest[i]))
                return std::nullopt;
            // ".25" gives 2 * 100 + 5 * 10 = 250 ms. Digits four to six are checked but dropped,
            // so ".123987" gives 123 and is not rounded up.
            if (i <= 3)
                millis += (rest[i] - '0') * (i == 1 ? 100 : i == 2 ? 10 : 1);
        }
    }
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
    // The calendar has no year 0: ISO year 0 is 1 BC, year -1 here.
    const QDate date(year == 0 ? -1 : year, month, day);
    const QTime time(hour, minute, second, millis);
    // QTime accepts seconds 0 to 59 and hours 0 to 23, so a leap second written as 60 and the hour
    // 24 are refused.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

FridgeIngredientCandidate::FridgeIngredientCandidate(QString id, QString name)
    : m_id(std::move(id)), m_name(std::move(name))
{
    // The members are tested, not the parameters, which have been moved from by now.
    if (!isIdentity(m_id.toStdString(), kMaxIdLength) || !isBoundedText(m_name, kMaxNameCodePoints))
        throw std::invalid_argument("A candidate needs a bounded identity and food name.");
}

FridgeObservationProvenance::FridgeObservationProvenance(QString provider, QString model, QString modelVersion,
                                                         QDateTime observedAt)
    : m_provider(std::move(provider))
    , m_model(std::move(model))
    , m_modelVersion(std::move(modelVersion))
    , m_observedAt(std::move(observedAt))
{
    // A valid time in local time or with another offset is refused too; the caller has to convert
    // it to UTC first.
    if (!isBoundedText(m_provider, kMaxProvenanceCodePoints) || !isBoundedText(m_model, kMaxProvenanceCodePoints)
        || !isBoundedText(m_modelVersion, kMaxProvenanceCodePoints) || !m_observedAt.isValid()
        || m_observedAt.timeSpec() != Qt::UTC)
        throw std::invalid_argument("A fridge observation requires actual model provenance and UTC time.");
}

FridgeObservation::FridgeObservation(FridgeObservationProvenance provenance,
                                     QList<FridgeIngredientCandidate> candidates)
    : m_provenance(std::move(provenance)), m_candidates(std::move(candidates))
{
    // An observation is never empty; a result with nothing to list carries no observation at all.
    bool valid = !m_candidates.isEmpty() && m_candidates.size() <= kMaxCandidates;
    QSet<QString> ids;
    for (const FridgeIngredientCandidate &candidate : m_candidates) {
        // A duplicate only clears the flag, so size and identity errors end in the same exception
        // after the loop.
        if (ids.contains(candidate.id()))
            valid = false;
        ids.insert(candidate.id());
    }
    if (!valid)
        throw std::invalid_argument("A fridge observation needs 1 to 40 uniquely identified candidates.");
}

QString wireName(IngredientObservationOutcome value)
{
    return kOutcomes.wireName(value);
}

std::optional<IngredientObservationOutcome> ingredientObservationOutcomeFromWire(std::string_view name)
{
    return kOutcomes.fromWire(name);
}

QString toString(IngredientObservationOutcome value)
{
    return kOutcomes.toString(value);
}

IngredientObservationResult IngredientObservationResult::parse(QByteArrayView body,
                                                               const QList<TextObservationModel> &allowedModels,
                                                               const QString &expectedRequestId, qint64 imageWidth,
                                                               qint64 imageHeight)
{
    const std::string expected = expectedRequestId.toStdString();
    // Checks the caller's side before the body is decoded: without an allowed model or a
    // lower-case version 4 UUID, no answer could be accepted.
    require(!allowedModels.isEmpty() && isLowerUuidV4(expected));

    const Json root = decodeTextObservationJson(body);
    const IngredientObservationOutcome outcome = readResultEnvelope(root, kContract, kOutcomes, expected);
    // The other outcomes end here with no observation, and the caller still learns which one it
    // was.
    if (outcome != IngredientObservationOutcome::completed)
        return IngredientObservationResult(outcome, std::nullopt);
    const Json &observation = root.at("observation");
    // Extra keys are refused as well as missing ones, and the lookups below can rely on each key
    // being present.
    require(json_util::hasExactKeys(observation,
                                    { "provider", "model", "model_version", "observed_at", "image", "candidates" }));

    const QString provider = boundedText(observation.at("provider"), kMaxProvenanceCodePoints);
    const QString model = boundedText(observation.at("model"), kMaxProvenanceCodePoints);
    const QString modelVersion = boundedText(observation.at("model_version"), kMaxProvenanceCodePoints);
    bool allowed = false;
    // All three names are handed to one entry at a time, so a provider from one entry cannot be
    // combined with a version from another.
    for (const TextObservationModel &candidate : allowedModels)
        allowed = allowed || candidate.matches(provider, model, modelVersion);
    require(allowed);

    checkImage(observation.at("image"), imageWidth, imageHeight, kContract.refusal);

    const auto observedAt = parseUtcTime(str(observation.at("observed_at")));
    require(observedAt.has_value());

    const Json &candidates = observation.at("candidates");
    // The upper bound is applied before reserve, so the body cannot ask for space for more than 40
    // candidates.
    require(candidates.is_array() && !candidates.empty() && candidates.size() <= std::size_t(kMaxCandidates));
    QList<FridgeIngredientCandidate> read;
    read.reserve(qsizetype(candidates.size()));
    std::unordered_set<std::string> ids;
    for (const Json &candidate : candidates) {
        require(json_util::hasExactKeys(candidate, { "id", "name", "uncertain" }));
        const std::string &id = str(candidate.at("id"));
        // insert reports false for an id already seen, which refuses the whole result instead of
        // dropping the repeated candidate.
        require(isIdentity(id, kMaxIdLength) && ids.insert(id).second);
        // Only the type is checked; the candidate built below takes just the id and the name.
        require(candidate.at("uncertain").is_boolean());
        QString name = boundedText(candidate.at("name"), kMaxNameCodePoints);
        read.append(FridgeIngredientCandidate(json_util::toQString(id), std::move(name)));
    }
    // The constructors test their limits once more, so the result meets the same rules as an
    // observation built directly.
    return IngredientObservationResult(
        outcome, FridgeObservation(FridgeObservationProvenance(provider, model, modelVersion, *observedAt),
                                    std::move(read)));
}
