#pragma once

#include "utils/clock.h"

#include <QObject>
#include <qqmlregistration.h>

#include <memory>

// How QML hands the clock to a screen's state class.
class ClockLink : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the app")
public:
    explicit ClockLink(std::shared_ptr<Clock> clock, QObject *parent = nullptr)
        : QObject(parent), m_clock(std::move(clock))
    {
    }
    const std::shared_ptr<Clock> &clock() const { return m_clock; }

private:
    std::shared_ptr<Clock> m_clock;
};
