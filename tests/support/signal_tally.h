#pragma once

#include <QObject>

// Counts the emissions of several signals of one sender together: a
// notification that moved several values is heard once per value.
class SignalTally {
public:
    template<typename Sender, typename... Signals>
    explicit SignalTally(const Sender *sender, Signals... notifications)
    {
        (QObject::connect(sender, notifications, &m_context, [this] { ++m_count; }), ...);
    }

    int count() const { return m_count; }
    void clear() { m_count = 0; }

private:
    QObject m_context;
    int m_count = 0;
};
