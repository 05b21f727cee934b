#pragma once

#include "links/learning_link.h"
#include "providers/stats_provider.h"
#include "utils/engine_services.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlregistration.h>

struct DailyTabDeps {
    QPointer<LearningLink> learning;
    QPointer<StatsProvider> stats;
};

// What the Daily tab itself reads: the statistics its streak banner shows
// and the place its list was left at.
class DailyTabState : public QObject, public ResolvedFromEngine<DailyTabState, DailyTabDeps> {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(StatsProvider *stats READ stats CONSTANT)
public:
    using QObject::QObject;

    static DailyTabDeps resolveDeps(ServiceLocator &services);
    void takeDeps() {}

    StatsProvider *stats() const { return deps().stats; }

    // Where the list `key` was scrolled while the app runs.
    Q_INVOKABLE double scrollPosition(const QString &key) const;
    Q_INVOKABLE void keepScrollPosition(const QString &key, double y);
};
