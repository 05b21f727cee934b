#pragma once

#include <QObject>
#include <qqmlregistration.h>

// The launch overlay's curves over its 900 ms, t from 0 to 1.
namespace BrandLaunchCurves {
inline constexpr int kDurationMs = 900;
inline constexpr double kMarkAspect = 0.916498953737888; // width / height of the brand mark

// Ease-in-out cubic (0.645, 0.045)-(0.355, 1.0) over the first 78 %.
double fillProgress(double t);
// Fades in from 40 % to 75 %.
double imageOpacity(double t);
// Fades out over the last 18 %.
double overlayOpacity(double t);
} // namespace BrandLaunchCurves

// The same curves for QML.
class BrandCurves : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int durationMs READ durationMs CONSTANT)
    Q_PROPERTY(qreal markAspect READ markAspect CONSTANT)
public:
    using QObject::QObject;
    int durationMs() const { return BrandLaunchCurves::kDurationMs; }
    qreal markAspect() const { return BrandLaunchCurves::kMarkAspect; }
    Q_INVOKABLE qreal fillProgress(qreal t) const { return BrandLaunchCurves::fillProgress(t); }
    Q_INVOKABLE qreal imageOpacity(qreal t) const { return BrandLaunchCurves::imageOpacity(t); }
    Q_INVOKABLE qreal overlayOpacity(qreal t) const { return BrandLaunchCurves::overlayOpacity(t); }
};
