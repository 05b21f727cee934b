#pragma once

#include "utils/clock.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

// Pull-to-refresh: runs its steps and lasts at least a minimum time, so the
// indicator never just flickers; `finished` always follows a start.
class HomeRefresh : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kMinimum{900};
    using Steps = std::function<QCoro::Task<>()>;

    HomeRefresh(std::shared_ptr<Clock> clock, Steps steps, QObject *parent = nullptr);

    bool refreshing() const { return m_refreshing; }
    // Ignored while a refresh runs.
    void start();

signals:
    void refreshingChanged();
    void finished(bool ok);

private:
    // Throws the steps' failure, once the minimum time has passed.
    QCoro::Task<> _run();

    std::shared_ptr<Clock> m_clock;
    Steps m_steps;
    bool m_refreshing = false;
};
