#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// One reading model that the product allows.
class TextObservationModel {
public:
    TextObservationModel(QString provider, QString model, QString modelVersion)
        : _provider(std::move(provider)), _model(std::move(model)), _modelVersion(std::move(modelVersion))
    {
    }

    const QString &provider() const { return _provider; }
    const QString &model() const { return _model; }
    const QString &modelVersion() const { return _modelVersion; }

    bool matches(const QString &provider, const QString &model, const QString &modelVersion) const
    {
        return provider == _provider && model == _model && modelVersion == _modelVersion;
    }
    bool operator==(const TextObservationModel &) const = default;

private:
    QString _provider;
    QString _model;
    QString _modelVersion;
};

// A corner of a line's box in fractions of the image, y growing downward.
struct TextObservationPoint {
    double x = 0;
    double y = 0;
};

// One line of read text; its id, confidence and box are checked, not kept.
class TextObservationLine {
public:
    explicit TextObservationLine(QString text) : _text(std::move(text)) {}
    const QString &text() const { return _text; }

private:
    QString _text;
};

class TextObservation {
public:
    TextObservation(TextObservationModel model, QList<TextObservationLine> lines)
        : _model(std::move(model)), _lines(std::move(lines))
    {
    }

    const TextObservationModel &model() const { return _model; }
    const QList<TextObservationLine> &lines() const { return _lines; }
    // The lines joined with "\n".
    QString text() const;

private:
    TextObservationModel _model;
    QList<TextObservationLine> _lines;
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

    TextObservationOutcome outcome() const { return _outcome; }
    // Present exactly when the outcome is completed.
    const std::optional<TextObservation> &observation() const { return _observation; }

private:
    TextObservationResult(TextObservationOutcome outcome, std::optional<TextObservation> observation)
        : _outcome(outcome), _observation(std::move(observation))
    {
    }

    TextObservationOutcome _outcome;
    std::optional<TextObservation> _observation;
};
