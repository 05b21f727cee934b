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

#include <memory>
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
    // The same, keeping the given value as the envelope instead of a copy.
    static PublishedLearningRelease fromEnvelope(
        OrderedJson &&envelope, const QString &version, LearningReleaseExpectations expectations = {});

    // A copy served from the cache: both catalogues report isOffline; the
    // envelope and checksums are shared.
    PublishedLearningRelease offline() const;
    // The one current reviewed fact that lists the question, provided the
    // question is identical to this release's snapshot of it (apart from
    // "introduced_on"); none otherwise.
    std::optional<FactRecord> factForQuestion(const Question &question) const;

    const OrderedJson &envelope() const { return *m_envelope; }
    const FactCatalog &facts() const { return m_facts; }
    const QMap<qint64, QString> &snapshotChecksums() const { return m_snapshotChecksums; }
    const std::optional<EditorialCatalog> &editorial() const { return m_editorial; }

private:
    friend class LearningReleaseProbe; // tests and the fuzzer check the two rules alone

    // SHA-256 of the value's canonical JSON, 64 lower-case hex digits.
    static QString _digest(const OrderedJson &value);
    // Whether the question can be shown and answered.
    static bool _validQuestion(const Question &question);

    PublishedLearningRelease(std::shared_ptr<const OrderedJson> envelope, FactCatalog facts,
        QMap<qint64, QString> snapshotChecksums, std::optional<EditorialCatalog> editorial);

    // Shared between copies: a release of thousands of facts is handed around often.
    std::shared_ptr<const OrderedJson> m_envelope;
    FactCatalog m_facts;
    QMap<qint64, QString> m_snapshotChecksums;
    std::optional<EditorialCatalog> m_editorial;
};
