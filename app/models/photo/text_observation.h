#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// One reading model that the product allows.
class TextObservationModel {
public:
    TextObservationModel(QString provider, QString model, QString modelVersion)
        : m_provider(std::move(provider)), m_model(std::move(model)), m_modelVersion(std::move(modelVersion))
    {
    }

    const QString &provider() const { return m_provider; }
    const QString &model() const { return m_model; }
    const QString &modelVersion() const { return m_modelVersion; }

    bool matches(const QString &provider, const QString &model, const QString &modelVersion) const
    {
        return provider == m_provider && model == m_model && modelVersion == m_modelVersion;
    }
    bool operator==(const TextObservationModel &) const = default;

private:
    QString m_provider;
    QString m_model;
    QString m_modelVersion;
};

// A corner of a line's box in fractions of the image, y growing downward.
struct TextObservationPoint {
    double x = 0;
    double y = 0;
};

// One line of read text; its id, confidence and box are checked, not kept.
class TextObservationLine {
public:
    explicit TextObservationLine(QString text) : m_text(std::move(text)) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

class TextObservation {
public:
    TextObservation(TextObservationModel model, QList<TextObservationLine> lines)
        : m_model(std::move(model)), m_lines(std::move(lines))
    {
    }

    const TextObservationModel &model() const { return m_model; }
    const QList<TextObservationLine> &lines() const { return m_lines; }
    // The lines joined with "\n".
    QString text() const;

private:
    TextObservationModel m_model;
    QList<TextObservationLine> m_lines;
};

enum class TextObservationOutcome { completed, noReadableText, unavailable, inputRefused, capacityRefused, cancelled, expired };
enum class TextObservationCompleteness { complete, incomplete };
enum class TextObservationTruncation { none, detected };
enum class TextObservationGeometry { complete, partial, omitted };

QString wireName(TextObservationOutcome value);
std::optional<TextObservationOutcome> textObservationOutcomeFromWire(std::string_view name);
QString toString(TextObservationOutcome value);
QString toString(TextObservationCompleteness value);
QString toString(TextObservationTruncation value);
QString toString(TextObservationGeometry value);

// The result of a label photo read (the "text_read" contract).
class TextObservationResult {
public:
    // Reads the result body; every violation throws
    // JsonFormatError("Invalid text observation result.").
    static TextObservationResult parse(QByteArrayView body, const QList<TextObservationModel> &allowedModels,
                                       const QString &expectedRequestId, qint64 imageWidth, qint64 imageHeight);

    TextObservationOutcome outcome() const { return m_outcome; }
    // Present exactly when the outcome is completed.
    const std::optional<TextObservation> &observation() const { return m_observation; }

private:
    TextObservationResult(TextObservationOutcome outcome, std::optional<TextObservation> observation)
        : m_outcome(outcome), m_observation(std::move(observation))
    {
    }

    TextObservationOutcome m_outcome;
    std::optional<TextObservation> m_observation;
};
