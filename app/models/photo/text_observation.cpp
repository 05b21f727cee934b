/*
 * Turns the body of a label photo read into a TextObservationResult, or throws with the contract's
 * single message. Data goes from decodeTextObservationJson to readResultEnvelope, and only a
 * completed outcome goes on to readObservation, which checks the model, image and flags before
 * readLines collects the text. Ids, confidences and boxes are validated and then dropped. The name
 * tables at the top serve both the reading of wire values and the public name functions at the
 * end.
 */
#include "models/photo/text_observation.h"

#include "models/photo/observation_rules.h"
#include "models/photo/text_observation_json.h"

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_set>

using namespace observation_rules;

namespace {

// Entries are found by the enumerator's number, so both lists must follow the declaration order of
// the enum. Reordering one side alone would silently map a wire name to another outcome.
constexpr EnumNames<TextObservationOutcome, 7> kOutcomes(
    "TextObservationOutcome",
    { "completed", "no_readable_text", "unavailable", "input_refused", "capacity_refused", "cancelled", "expired" },
    { "completed", "noReadableText", "unavailable", "inputRefused", "capacityRefused", "cancelled", "expired" });
constexpr EnumNames<TextObservationCompleteness, 2> kCompleteness("TextObservationCompleteness",
                                                                  { "complete", "incomplete" });
constexpr EnumNames<TextObservationTruncation, 2> kTruncation("TextObservationTruncation", { "none", "detected" });
constexpr EnumNames<TextObservationGeometry, 3> kGeometry("TextObservationGeometry",
                                                          { "complete", "partial", "omitted" });

constexpr std::size_t kMaxLines = 256;
constexpr qsizetype kMaxModelCodePoints = 128;
constexpr qsizetype kMaxLineCodePoints = 4096;
// Counts UTF-8 bytes over all lines together, unlike the limit per line, which counts code points.
// Sixteen lines of 4096 ASCII characters reach it exactly, well before the line count limit.
constexpr std::size_t kMaxTextBytes = 65536;

constexpr ResultContract kContract{ "text_read", "../text-observation.schema.json",
                                    Refusal(kInvalidTextObservationResult) };

void require(bool condition)
{
    kContract.refusal.require(condition);
}

const std::string &str(const Json &value)
{
    return kContract.refusal.string(value);
}

double unitNumber(const Json &value)
{
    // Integers count as numbers here, so a plain 0 or 1 is accepted; both ends of the range are
    // included.
    require(value.is_number());
    const double v = value.get<double>();
    require(std::isfinite(v) && v >= 0 && v <= 1);
    return v;
}

QString modelString(const Json &value)
{
    const std::string &s = str(value);
    // The length is measured on the UTF-8 text before conversion; the decoder has already refused
    // malformed UTF-8, which codePointCount depends on.
    require(!s.empty() && codePointCount(s) <= kMaxModelCodePoints);
    return json_util::toQString(s);
}

// Four corners clockwise on the image (y downward) starting at the top-most,
// left-most corner, forming a strictly convex quadrilateral.
void checkBox(const Json &box)
{
    require(box.is_array() && box.size() == 4);
    std::array<TextObservationPoint, 4> p;
    for (std::size_t i = 0; i < 4; ++i) {
        const Json &point = box[i];
        require(json_util::hasExactKeys(point, { "x", "y" }));
        p[i] = { unitNumber(point.at("x")), unitNumber(point.at("y")) };
    }
    // No later corner may lie higher than the first, nor further left at the same height. This
    // fixes one starting corner, so a box has a single accepted order.
    for (std::size_t i = 1; i < 4; ++i)
        require(p[i].y > p[0].y || (p[i].y == p[0].y && p[i].x >= p[0].x));
    for (std::size_t i = 0; i < 4; ++i) {
        const auto &a = p[i];
        const auto &b = p[(i + 1) % 4];
        const auto &c = p[(i + 2) % 4];
        // Cross product of two successive edges, taken at each corner in turn. With y downward a
        // clockwise turn is positive, a counter-clockwise one negative, and three corners in line
        // or a repeated corner give 0. For (0.1, 0.1), (0.5, 0.1), (0.5, 0.2) it is 0.4 * 0.1 - 0
        // * 0 = 0.04, which passes. Four positive turns leave no room for a dent or a crossing.
        require((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x) > 0);
    }
}

QList<TextObservationLine> readLines(const Json &lines, TextObservationGeometry geometry)
{
    require(lines.is_array() && !lines.empty() && lines.size() <= kMaxLines);
    QList<TextObservationLine> result;
    result.reserve(qsizetype(lines.size()));
    std::unordered_set<std::string> ids;
    std::size_t textBytes = 0;
    std::size_t boxed = 0;
    for (const Json &line : lines) {
        require(line.is_object() && hasOnlyKeys(line, { "id", "text" }, { "confidence", "box" }));
        const std::string &id = str(line.at("id"));
        // insert reports false for an id already seen, so a repeated id refuses the whole result.
        require(isIdentity(id, 64) && ids.insert(id).second);
        const std::string &text = str(line.at("text"));
        require(!text.empty() && codePointCount(text) <= kMaxLineCodePoints);
        textBytes += text.size();
        // Tested inside the loop so that reading stops at the line that passes the limit, before
        // its text is converted.
        require(textBytes <= kMaxTextBytes);
        QString qtext = json_util::toQString(text);
        // A line of nothing but white space is refused, not skipped.
        require(!isBlank(qtext));
        if (line.contains("confidence"))
            unitNumber(line.at("confidence"));
        if (line.contains("box")) {
            checkBox(line.at("box"));
            ++boxed;
        }
        result.append(TextObservationLine(std::move(qtext)));
    }
    // The declared geometry must agree with the boxes counted. Partial needs at least one line
    // with a box and one without, so a result with a single line can never be partial.
    switch (geometry) {
    case TextObservationGeometry::complete:
        require(boxed == lines.size());
        break;
    case TextObservationGeometry::partial:
        require(boxed > 0 && boxed < lines.size());
        break;
    case TextObservationGeometry::omitted:
        require(boxed == 0);
        break;
    }
    return result;
}

TextObservation readObservation(const Json &observation, const QList<TextObservationModel> &allowedModels,
                                qint64 imageWidth, qint64 imageHeight)
{
    require(json_util::hasExactKeys(observation, { "provider", "model", "model_version", "image", "completeness",
                                                   "truncation", "geometry", "lines" }));
    const QString provider = modelString(observation.at("provider"));
    const QString model = modelString(observation.at("model"));
    const QString modelVersion = modelString(observation.at("model_version"));
    const TextObservationModel *allowed = nullptr;
    for (const TextObservationModel &candidate : allowedModels) {
        if (candidate.matches(provider, model, modelVersion)) {
            allowed = &candidate;
            break;
        }
    }
    // All three strings must match one allowed entry exactly; with an empty list every completed
    // result is refused.
    require(allowed != nullptr);

    checkImage(observation.at("image"), imageWidth, imageHeight, kContract.refusal);

    const auto completeness = kCompleteness.fromWire(str(observation.at("completeness")));
    const auto truncation = kTruncation.fromWire(str(observation.at("truncation")));
    require(completeness && truncation);
    // Text that was cut off cannot be complete. The other three pairs are allowed, including
    // incomplete with no truncation detected.
    require(!(*completeness == TextObservationCompleteness::complete
              && *truncation == TextObservationTruncation::detected));

    const auto geometry = kGeometry.fromWire(str(observation.at("geometry")));
    // The geometry is settled before the lines are read because readLines checks its box count
    // against it.
    require(geometry.has_value());

    return TextObservation(TextObservationModel(provider, model, modelVersion),
                           readLines(observation.at("lines"), *geometry));
}

} // namespace

QString TextObservation::text() const
{
    QStringList texts;
    texts.reserve(m_lines.size());
    for (const TextObservationLine &line : m_lines)
        texts.append(line.text());
    return texts.join(QLatin1Char('\n'));
}

QString wireName(TextObservationOutcome value)
{
    // Gives the contract's spelling, such as "no_readable_text"; toString below gives
    // "TextObservationOutcome.noReadableText" for the same value.
    return kOutcomes.wireName(value);
}

std::optional<TextObservationOutcome> textObservationOutcomeFromWire(std::string_view name)
{
    // The match is exact, including case; an unknown name gives nullopt instead of throwing.
    return kOutcomes.fromWire(name);
}

QString toString(TextObservationOutcome value)
{
    return kOutcomes.toString(value);
}

QString toString(TextObservationCompleteness value)
{
    return kCompleteness.toString(value);
}

QString toString(TextObservationTruncation value)
{
    return kTruncation.toString(value);
}

QString toString(TextObservationGeometry value)
{
    return kGeometry.toString(value);
}

TextObservationResult TextObservationResult::parse(QByteArrayView body,
                                                   const QList<TextObservationModel> &allowedModels,
                                                   const QString &expectedRequestId, qint64 imageWidth,
                                                   qint64 imageHeight)
{
    // Decoding settles the syntax, so the later steps deal only with meaning.
    const Json root = decodeTextObservationJson(body);
    const TextObservationOutcome outcome
        = readResultEnvelope(root, kContract, kOutcomes, expectedRequestId.toStdString());
    if (outcome != TextObservationOutcome::completed)
        return TextObservationResult(outcome, std::nullopt);
    // The envelope check has made sure that "observation" is present for a completed outcome, so
    // at() finds it.
    return TextObservationResult(outcome,
                                 readObservation(root.at("observation"), allowedModels, imageWidth, imageHeight));
}
