#pragma once

// Stands the scan entry card on the real app's home page, in a panel over
// it, as the Discover tab will hold it; the scan pages open from there.
// What the panel covers is hidden.

#include "support/app_harness.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

inline QQuickItem *hostScanEntryCard(AppHarness &app)
{
    QQuickItem *home = app.waitFor(QStringLiteral("homeScreen"));
    if (!home)
        return nullptr;
    QQmlComponent component(qmlEngine(home));
    component.setData("import QtQuick\nimport Tamsel\n"
                      "Rectangle { anchors.fill: parent; z: 100; color: TamselTheme.tms.background\n"
                      "  ScanEntryCard { x: 24; y: 24; width: Math.min(parent.width - 48, 720) } }\n",
                      QUrl(QStringLiteral("qrc:/scan_entry_host.qml")));
    auto *item = qobject_cast<QQuickItem *>(component.create(qmlContext(home)));
    if (!item) {
        qWarning("%s", qPrintable(component.errorString()));
        return nullptr;
    }
    // The home's own content lies beneath the panel, out of sight: hidden,
    // so nothing under it is read, reached by Tab or still fading in.
    const QList<QQuickItem *> beneath = home->childItems();
    for (QQuickItem *child : beneath)
        child->setVisible(false);
    item->setParentItem(home);
    item->setParent(home);
    return item;
}
