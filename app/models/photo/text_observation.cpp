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

constexpr std::array<std::string_view, 7> kOutcomeWire = { "completed", "no_readable_text", "unavailable",
                                                           "input_refused", "capacity_refused", "cancelled",
                                                           "expired" };
constexpr std::array<std::string_view, 7> kOutcomeNames = { "completed", "noReadableText", "unavailable",
                                                            "inputRefused", "capacityRefused", "cancelled",
                                                            "expired" };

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

    const std::string &completeness = str(observation.at("completeness"));
    const std::string &truncation = str(observation.at("truncation"));
    require(completeness == "complete" || completeness == "incomplete");
    require(truncation == "none" || truncation == "detected");
    require(!(completeness == "complete" && truncation == "detected"));

    const std::string &geometryName = str(observation.at("geometry"));
    TextObservationGeometry geometry;
    if (geometryName == "complete")
        geometry = TextObservationGeometry::complete;
    else if (geometryName == "partial")
        geometry = TextObservationGeometry::partial;
    else if (geometryName == "omitted")
        geometry = TextObservationGeometry::omitted;
    else
        refuse();

    return TextObservation(TextObservationModel(provider, model, modelVersion),
                           readLines(observation.at("lines"), geometry));
}

QString enumText(const char *enumeration, std::string_view value)
{
    return QString::fromLatin1(enumeration) + QLatin1Char('.') + QString::fromLatin1(value.data(), qsizetype(value.size()));
}

} // namespace

QString TextObservation::text() const
{
    QStringList texts;
    texts.reserve(_lines.size());
    for (const TextObservationLine &line : _lines)
        texts.append(line.text());
    return texts.join(QLatin1Char('\n'));
}

QString wireName(TextObservationOutcome value)
{
    const std::string_view name = kOutcomeWire[std::size_t(value)];
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

std::optional<TextObservationOutcome> textObservationOutcomeFromWire(std::string_view name)
{
    for (std::size_t i = 0; i < kOutcomeWire.size(); ++i) {
        if (kOutcomeWire[i] == name)
            return TextObservationOutcome(i);
    }
    return std::nullopt;
}

QString toString(TextObservationOutcome value)
{
    return enumText("TextObservationOutcome", kOutcomeNames[std::size_t(value)]);
}

QString toString(TextObservationCompleteness value)
{
    return enumText("TextObservationCompleteness",
                    value == TextObservationCompleteness::complete ? "complete" : "incomplete");
}

QString toString(TextObservationTruncation value)
{
    return enumText("TextObservationTruncation", value == TextObservationTruncation::none ? "none" : "detected");
}

QString toString(TextObservationGeometry value)
{
    constexpr std::array<std::string_view, 3> names = { "complete", "partial", "omitted" };
    return enumText("TextObservationGeometry", names[std::size_t(value)]);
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
