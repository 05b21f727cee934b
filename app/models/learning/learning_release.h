#pragma once

// A verified learning release: reviewed facts, their sources, frozen
// question snapshots and the optional editorial collection. Admitted all
// or nothing; the envelope kept is what the cache stores.

#include "models/learning/editorial_catalog.h"
#include "models/learning/fact_catalog.h"
#include "models/quiz/question.h"
#include "utils/json_util.h"

#include <QMap>
#include <QString>

#include <optional>

struct LearningReleaseExpectations {
    std::optional<QString> expectedChecksum = std::nullopt;
    std::optional<qint64> expectedFactCount = std::nullopt;
};

class PublishedLearningRelease {
public:
    // Throws JsonFormatError naming the first stage that failed.
    static PublishedLearningRelease fromEnvelope(
        const OrderedJson &envelope, const QString &version, LearningReleaseExpectations expectations = {});

    // SHA-256 of the value's canonical JSON, 64 lower-case hex digits.
    static QString _digest(const OrderedJson &value);
    // Whether the question can be shown and answered.
    static bool _validQuestion(const Question &question);

    const OrderedJson &envelope() const { return m_envelope; }
    const FactCatalog &facts() const { return m_facts; }
    const QMap<qint64, QString> &snapshotChecksums() const { return _snapshotChecksums; }
    const std::optional<EditorialCatalog> &editorial() const { return m_editorial; }

private:
    PublishedLearningRelease(OrderedJson envelope, FactCatalog facts, QMap<qint64, QString> snapshotChecksums,
        std::optional<EditorialCatalog> editorial);

    OrderedJson m_envelope;
    FactCatalog m_facts;
    QMap<qint64, QString> _snapshotChecksums;
    std::optional<EditorialCatalog> m_editorial;
};
