/*
 * Presents one fact revision to QML, with the claim, explanation, scope and review lines and what
 * the practice page needs to open. Loading, retrying and the source list come from the base class,
 * which calls fetch() and clearContent() and emits the contentChanged that these properties rely
 * on.
 */
#pragma once

#include "models/learning/fact_catalog.h"
#include "screens/discover/published_page_state.h"

#include <QString>
#include <qqmlregistration.h>

#include <optional>

// "Food fact": one revision of one fact of a learning release, loaded from
// the release the page was opened from, with its sources.
class FactDetailScreenState : public PublishedPageState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool earlierRevision READ earlierRevision NOTIFY contentChanged)
    Q_PROPERTY(QString claim READ claim NOTIFY contentChanged)
    Q_PROPERTY(QString explanation READ explanation NOTIFY contentChanged)
    Q_PROPERTY(QString scopeLine READ scopeLine NOTIFY contentChanged)
    Q_PROPERTY(QString reviewLine READ reviewLine NOTIFY contentChanged)
    Q_PROPERTY(bool canPractise READ canPractise NOTIFY contentChanged)
    // The version practice opens at: the catalogue's own.
    Q_PROPERTY(QString catalogVersion READ catalogVersion NOTIFY contentChanged)
public:
    static constexpr const char *kFailedText = "The fact library could not be loaded.";
    static constexpr const char *kMissingText = "This fact page is not available.";
    static constexpr const char *kEarlierText = "An earlier revision of this fact.";

    explicit FactDetailScreenState(QObject *parent = nullptr);

    QString factId() const { return itemId(); }
    // Goes through the base setter, so a changed id on a started page loads again; setting the
    // same id does nothing.
    void setFactId(const QString &factId) { setItemId(factId); }
    bool earlierRevision() const { return m_earlier; }
    QString claim() const { return m_record ? m_record->claim : QString(); }
    QString explanation() const { return m_record ? m_record->explanation : QString(); }
    QString scopeLine() const;
    QString reviewLine() const;
    // False while nothing is loaded, and for a fact without linked questions.
    bool canPractise() const { return m_record && !m_record->questionIds.isEmpty(); }
    QString catalogVersion() const;

protected:
    // Must leave the members alone until the returned function runs, since a newer load may have
    // replaced this one meanwhile.
    QCoro::Task<Show> fetch(std::shared_ptr<PublishedLearningService> service,
                            std::optional<QString> version) override;
    void clearContent() override;

private:
    Shown show(FactCatalog catalog);

    // Kept after the record is resolved because catalogVersion() reads the release version from
    // it.
    std::optional<FactCatalog> m_catalog;
    std::optional<FactRecord> m_record;
    // Set by show() next to the record and reset with it, so it describes the record now held.
    bool m_earlier = false;
};
