#pragma once

#include <QObject>
#include <QDBusVariant>
#include <QVariant>
#include <qqmlregistration.h>

#include <memory>

// What the desktop says about appearance: whether it prefers a dark colour
// scheme (the setting the host's title bar follows) and whether animations
// are turned off. Read from the desktop settings portal and kept up to date
// with its change signal; without a session bus it stays light, animated.
class SystemAppearance : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the app")
    Q_PROPERTY(bool prefersDark READ prefersDark NOTIFY prefersDarkChanged)
    Q_PROPERTY(bool animationsEnabled READ animationsEnabled NOTIFY animationsEnabledChanged)
    Q_PROPERTY(qreal animationDurationFactor READ animationDurationFactor NOTIFY animationDurationFactorChanged)
public:
    explicit SystemAppearance(QObject *parent = nullptr);

    bool prefersDark() const { return m_prefersDark; }
    bool animationsEnabled() const { return m_animationsEnabled; }
    // How long animations take against their designed length: 1 as
    // designed, 0.5 twice as fast, 0 at once (each still ends where it
    // would). Never negative.
    qreal animationDurationFactor() const { return m_animationDurationFactor; }

    // Starts listening to the portal; once per instance.
    void watchDesktop();

    // For tests and for a host that knows better.
    void setPrefersDark(bool dark);
    void setAnimationsEnabled(bool enabled);
    void setAnimationDurationFactor(qreal factor);

signals:
    void prefersDarkChanged();
    void animationsEnabledChanged();
    void animationDurationFactorChanged();

private slots:
    void onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void apply(const QString &group, const QString &key, const QVariant &value);
    void read(const QString &group, const QString &key);

    bool m_prefersDark = false;
    bool m_animationsEnabled = true;
    qreal m_animationDurationFactor = 1;
};
