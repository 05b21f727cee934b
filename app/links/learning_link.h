#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <qqmlregistration.h>

#include <memory>

class AnalyticsService;
class AppLifecycle;
class Clock;
class ContentSyncService;
class PublishedLearningService;
class QuestionService;
class UserFeedbackLauncher;

// What the learning pages reach, handed to QML in one piece. Any part may be
// missing: a page without the learning service shows its failure.
class LearningLink : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the app")
public:
    struct Parts {
        std::shared_ptr<PublishedLearningService> learning;
        // Opens source pages in the system's browser.
        std::shared_ptr<UserFeedbackLauncher> launcher;
        std::shared_ptr<AnalyticsService> analytics;
        std::shared_ptr<AppLifecycle> lifecycle;
        // The bank's latest discoveries.
        std::shared_ptr<QuestionService> questions;
        // Today's Daily binding, and the UTC day it is.
        std::shared_ptr<ContentSyncService> contentSync = nullptr;
        std::shared_ptr<Clock> clock = nullptr;
    };
    explicit LearningLink(Parts parts, QObject *parent = nullptr) : QObject(parent), m_parts(std::move(parts)) {}
    const Parts &parts() const { return m_parts; }

    // Where a page's list was scrolled, kept while the app runs so a tab
    // opened again shows the place it was left at.
    Q_INVOKABLE double scrollPosition(const QString &key) const { return m_scrollPositions.value(key, 0.0); }
    Q_INVOKABLE void keepScrollPosition(const QString &key, double y) { m_scrollPositions.insert(key, y); }

private:
    Parts m_parts;
    QHash<QString, double> m_scrollPositions;
};
