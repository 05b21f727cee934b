#pragma once

#include <QQuickPaintedItem>
#include <qqmlregistration.h>

// White that gives way to pale green from the edges inward: a white disc at
// the centre shrinks from half the diagonal to nothing as progress goes 0..1.
class InwardBrandFill : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY progressChanged)
public:
    explicit InwardBrandFill(QQuickItem *parent = nullptr);
    qreal progress() const { return m_progress; }
    void setProgress(qreal progress);
    void paint(QPainter *painter) override;

signals:
    void progressChanged();

private:
    qreal m_progress = 0;
};
