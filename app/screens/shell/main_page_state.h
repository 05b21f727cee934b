#pragma once

#include "links/analytics_link.h"
#include "services/shell/navigator_observer.h"
#include "utils/engine_services.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlregistration.h>

struct MainPageDeps {
    // None in a build without analytics.
    QPointer<AnalyticsLink> analytics;
    // Where an unreadable preferences file was kept at this start; empty: none.
    QString damagedPreferencesCopy;
    // A preferences file this run could not use at all, and why; empty: none.
    QString unreadablePreferencesPath;
    QString unreadablePreferencesReason;
};

// What the window's content reads of the app: the page stack's observer and
// the notice of a preferences file that could not be read.
class MainPageState : public QObject, public ResolvedFromEngine<MainPageState, MainPageDeps> {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(NavigatorObserver *navigatorObserver READ navigatorObserver CONSTANT)
    Q_PROPERTY(QString damagedPreferencesCopy READ damagedPreferencesCopy CONSTANT)
    Q_PROPERTY(QString unreadablePreferencesPath READ unreadablePreferencesPath CONSTANT)
    Q_PROPERTY(QString unreadablePreferencesReason READ unreadablePreferencesReason CONSTANT)
public:
    using QObject::QObject;

    static MainPageDeps resolveDeps(ServiceLocator &services);
    void takeDeps() {}

    NavigatorObserver *navigatorObserver() const
    {
        return deps().analytics ? deps().analytics->observer() : nullptr;
    }
    QString damagedPreferencesCopy() const { return deps().damagedPreferencesCopy; }
    QString unreadablePreferencesPath() const { return deps().unreadablePreferencesPath; }
    QString unreadablePreferencesReason() const { return deps().unreadablePreferencesReason; }
};
