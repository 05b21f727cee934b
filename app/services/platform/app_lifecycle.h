#pragma once

#include <QObject>
#include <qqmlregistration.h>

#include <memory>
#include <optional>

// Where the application stands: resumed is in the foreground with input;
// every other state counts as away.
enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

AppLifecycleState appLifecycleStateFromQt(Qt::ApplicationState state);

// The application's lifecycle as observers see it. The app's instance
// follows QGuiApplication; tests make their own and drive it.
class AppLifecycle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the app")
public:
    explicit AppLifecycle(std::optional<AppLifecycleState> initial = std::nullopt)
        : m_state(initial)
    {
    }

    // None until the platform has told anything.
    std::optional<AppLifecycleState> state() const { return m_state; }
    // Notifies observers when the state changes.
    void setState(AppLifecycleState state);

    // A new lifecycle that follows the running QGuiApplication's state.
    static std::shared_ptr<AppLifecycle> followingApplication();

signals:
    void stateChanged(AppLifecycleState state);

private:
    std::optional<AppLifecycleState> m_state;
};
