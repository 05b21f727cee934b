#pragma once

#include <QObject>
#include <QString>
#include <qqmlregistration.h>

#include <memory>

class AssetStore;
class PublishedLearningService;
class RefsService;
class UserFeedbackLauncher;

// What the evidence views need, handed to QML in one piece: the shipped
// bibliography, the references service, the learning release (for the fact
// link; none when no learning service is registered), the external-address
// opener and the DOI resolver's address.
class SourcesLink : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the app")
public:
    struct Parts {
        std::shared_ptr<AssetStore> assets;
        std::shared_ptr<RefsService> refs;
        std::shared_ptr<PublishedLearningService> learning;
        std::shared_ptr<UserFeedbackLauncher> launcher;
        QString doiResolver;
    };

    explicit SourcesLink(Parts parts, QObject *parent = nullptr) : QObject(parent), m_parts(std::move(parts)) {}

    const Parts &parts() const { return m_parts; }

private:
    Parts m_parts;
};
