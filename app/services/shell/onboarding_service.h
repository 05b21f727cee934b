#pragma once

#include <QObject>
#include <qqmlregistration.h>

#include <memory>

class PreferencesStore;

// Whether the player is past the welcome flow. Moves only from open to
// completed; the flag outlives the run under "onboarding_complete".
class OnboardingService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the app")
    Q_PROPERTY(bool completed READ completed NOTIFY completedChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
public:
    explicit OnboardingService(std::shared_ptr<PreferencesStore> preferences, QObject *parent = nullptr);

    bool completed() const { return m_completed; }
    bool loaded() const { return m_loaded; }

    // Reads the stored flag (missing: open). A read failure reaches the caller
    // and leaves the service unloaded.
    void load();
    // Completes onboarding once. A store failure reaches the caller; the flag
    // then stays set for this run without a notification.
    void complete();

    static constexpr const char *kKey = "onboarding_complete";

signals:
    void completedChanged();
    void loadedChanged();

private:
    std::shared_ptr<PreferencesStore> m_preferences;
    bool m_completed = false;
    bool m_loaded = false;
};
