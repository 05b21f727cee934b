#pragma once

#include <QQuickItem>
#include <qqmlregistration.h>

// Holds content that something may lie on top of. While `covered`, assistive
// technology finds nothing inside it; Qt Quick's Accessible.ignored hides
// only the item itself, never what it holds.
// In QML give it an Accessible role (`Accessible.role: Accessible.Client`),
// so that it takes part in the accessibility tree at all.
class CoveredContent : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool covered READ isCovered WRITE setCovered NOTIFY coveredChanged)
public:
    explicit CoveredContent(QQuickItem *parent = nullptr);

    bool isCovered() const { return m_covered; }
    void setCovered(bool covered);

signals:
    void coveredChanged();

private:
    bool m_covered = false;
};
