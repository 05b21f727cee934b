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

constexpr EnumNames<TextObservationOutcome, 7> kOutcomes(
    "TextObservationOutcome",
    { "completed", "no_readable_text", "unavailable", "input_refused", "capacity_refused", "cancelled", "expired" },
    { "completed", "noReadableText", "unavailable", "inputRefused", "capacityRefused", "cancelled", "expired" });
constexpr EnumNames<TextObservationCompleteness, 2> kCompleteness("TextObservationCompleteness",
                                                                  { "complete", "incomplete" });
constexpr EnumNames<TextObservationTruncation, 2> kTruncation("TextObservationTruncation", { "none", "detected" });
constexpr EnumNames<TextObservationGeometry, 3> kGeometry("TextObservationGeometry",
                                                          { "complete", "partial", "omitted" });

constexpr qint64 kMaxSide = 8192;
constexpr qint64 kMaxPixels = 16'777'216;
constexpr std::size_t kMaxLines = 256;
constexpr qsizetype kMaxModelCodePoints = 128;
constexpr qsizetype kMaxLineCodePoints = 4096;
constexpr std::size_t kMaxTextBytes = 65536;

[[noreturn]] void refuse()
{
    throw JsonFormatError(std::string(kInvalidTextObservationResult));
}

void require(bool condition)
{
    if (!condition)
        refuse();
}

const std::string &str(const Json &value)
{
    require(value.is_string());
    return value.get_ref<const std::string &>();
}

bool hasOnlyKeys(const Json &object, std::initializer_list<std::string_view> required,
                 std::initializer_list<std::string_view> optional)
{
    for (std::string_view key : required) {
        if (!object.contains(key))
            return false;
    }
    for (const auto &[key, value] : object.items()) {
        const std::string_view k = key;
        bool known = false;
        for (std::string_view r : required)
            known = known || r == k;
        for (std::string_view o : optional)
            known = known || o == k;
        if (!known)
            return false;
    }
    return true;
}

double unitNumber(const Json &value)
{
    require(value.is_number());
    const double v = value.get<double>();
    require(std::isfinite(v) && v >= 0 && v <= 1);
    return v;
}

QString modelString(const Json &value)
{
    const std::string &s = str(value);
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
    for (std::size_t i = 1; i < 4; ++i)
        require(p[i].y > p[0].y || (p[i].y == p[0].y && p[i].x >= p[0].x));
    for (std::size_t i = 0; i < 4; ++i) {
        const auto &a = p[i];
        const auto &b = p[(i + 1) % 4];
        const auto &c = p[(i + 2) % 4];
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
        require(isIdentity(id, 64) && ids.insert(id).second);
        const std::string &text = str(line.at("text"));
        require(!text.empty() && codePointCount(text) <= kMaxLineCodePoints);
        textBytes += text.size();
        require(textBytes <= kMaxTextBytes);
        QString qtext = json_util::toQString(text);
        require(!isBlank(qtext));
        if (line.contains("confidence"))
            unitNumber(line.at("confidence"));
        if (line.contains("box")) {
            checkBox(line.at("box"));
            ++boxed;
        }
        result.append(TextObservationLine(std::move(qtext)));
    }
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
    require(allowed != nullptr);

    const Json &image = observation.at("image");
    require(json_util::hasExactKeys(image, { "width", "height" }));
    const Json &width = image.at("width");
    const Json &height = image.at("height");
    require(json_util::isInteger(width) && json_util::isInteger(height));
    const qint64 w = width.get<qint64>();
    const qint64 h = height.get<qint64>();
    require(w >= 1 && w <= kMaxSide && h >= 1 && h <= kMaxSide && w * h <= kMaxPixels);
    require(w == imageWidth && h == imageHeight);

    const auto completeness = kCompleteness.fromWire(str(observation.at("completeness")));
    const auto truncation = kTruncation.fromWire(str(observation.at("truncation")));
    require(completeness && truncation);
    require(!(*completeness == TextObservationCompleteness::complete
              && *truncation == TextObservationTruncation::detected));

    const auto geometry = kGeometry.fromWire(str(observation.at("geometry")));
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
    return kOutcomes.wireName(value);
}

std::optional<TextObservationOutcome> textObservationOutcomeFromWire(std::string_view name)
{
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
    const Json root = decodeTextObservationJson(body);
    require(root.is_object()
            && hasOnlyKeys(root, { "kind", "contract_version", "operation", "request_id", "outcome" },
                           { "observation", "cancellation", "$schema" }));
    if (root.contains("$schema"))
        require(str(root.at("$schema")) == "../text-observation.schema.json");
    require(str(root.at("kind")) == "result");
    const Json &version = root.at("contract_version");
    require(json_util::isInteger(version) && version.get<qint64>() == 1);
    require(str(root.at("operation")) == "text_read");

    const std::string expected = expectedRequestId.toStdString();
    require(isLowerUuidV4(expected) && str(root.at("request_id")) == expected);

    const auto outcome = textObservationOutcomeFromWire(str(root.at("outcome")));
    require(outcome.has_value());

    if (*outcome == TextObservationOutcome::cancelled || *outcome == TextObservationOutcome::expired)
        require(root.contains("cancellation") && isValidCancellation(root.at("cancellation")));
    else
        require(!root.contains("cancellation"));

    if (*outcome != TextObservationOutcome::completed) {
        require(!root.contains("observation"));
        return TextObservationResult(*outcome, std::nullopt);
    }
    require(root.contains("observation"));
    return TextObservationResult(*outcome,
                                 readObservation(root.at("observation"), allowedModels, imageWidth, imageHeight));
}
