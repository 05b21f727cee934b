// libFuzzer target over the photo reading service's strict answer reader, the
// label and fridge result contracts and the reservation refusal decoder. The
// first input byte picks the reader; the rest is the answer body.
#include "models/photo/ingredient_observation.h"
#include "models/photo/text_observation.h"
#include "models/photo/text_observation_json.h"
#include "services/photo/photo_assistance_refusal.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const QString kRequestId = QStringLiteral("3f2c1b0a-9d8e-4c7b-a6f5-e4d3c2b1a098");
constexpr qint64 kWidth = 640;
constexpr qint64 kHeight = 480;

const QList<TextObservationModel> &models()
{
    static const QList<TextObservationModel> list = {
        TextObservationModel(QStringLiteral("acme"), QStringLiteral("reader"), QStringLiteral("1")),
    };
    return list;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

int depthOf(const Json &value)
{
    int deepest = 0;
    if (value.is_array() || value.is_object()) {
        for (const Json &child : value)
            deepest = std::max(deepest, 1 + depthOf(child));
    }
    return deepest;
}

void strictReader(QByteArrayView body)
{
    Json value;
    try {
        value = decodeTextObservationJson(body);
    } catch (const JsonFormatError &error) {
        check(std::string(error.what()) == kInvalidTextObservationResult);
        return;
    }
    check(body.size() <= kTextObservationDefaultMaxBytes);
    check(depthOf(value) <= 32);
    // What was accepted writes back to text that is accepted again, as the same value.
    const std::string again = value.dump();
    const Json reread = decodeTextObservationJson(QByteArrayView(again.data(), qsizetype(again.size())), 1 << 30);
    check(reread == value);
}

void labelResult(QByteArrayView body)
{
    try {
        const TextObservationResult result =
            TextObservationResult::parse(body, models(), kRequestId, kWidth, kHeight);
        const bool completed = result.outcome() == TextObservationOutcome::completed;
        check(completed == result.observation().has_value());
        if (completed) {
            const TextObservation &observation = *result.observation();
            check(observation.model() == models().front());
            check(!observation.lines().isEmpty() && observation.lines().size() <= 256);
            for (const TextObservationLine &line : observation.lines())
                check(!line.text().trimmed().isEmpty() && line.text().size() <= 2 * 4096);
        }
    } catch (const JsonFormatError &error) {
        check(std::string(error.what()) == kInvalidTextObservationResult);
    }
}

void fridgeResult(QByteArrayView body)
{
    try {
        const IngredientObservationResult result =
            IngredientObservationResult::parse(body, models(), kRequestId, kWidth, kHeight);
        const bool completed = result.outcome() == IngredientObservationOutcome::completed;
        check(completed == result.observation().has_value());
        if (completed) {
            const FridgeObservation &observation = *result.observation();
            check(observation.provenance().observedAt().isValid());
            check(observation.provenance().observedAt().timeSpec() == Qt::UTC);
            check(!observation.candidates().isEmpty() && observation.candidates().size() <= 40);
        }
    } catch (const JsonFormatError &error) {
        const std::string message = error.what();
        check(message == kInvalidIngredientObservation || message == kInvalidTextObservationResult);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArrayView body(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (data[0] % 4) {
    case 0:
        strictReader(body);
        break;
    case 1:
        labelResult(body);
        break;
    case 2:
        fridgeResult(body);
        break;
    case 3:
        (void)decodePhotoUsageRefusal(body);
        break;
    }
    return 0;
}
