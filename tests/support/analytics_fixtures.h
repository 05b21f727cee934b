/*
 * Test doubles for analytics: a sink that records events as they are sent, and a capture of Qt's
 * message output. The sink stores each event before acting on its mode, so a test can look up by
 * name even those whose delivery failed or stalled. The capture swaps the process-wide message
 * handler for its own lifetime and gathers the text in one shared list.
 */
#pragma once

#include "services/analytics/analytics_service.h"
#include "support/log_capture.h"
#include "utils/completion.h"

#include <QCoro/QCoroTimer>
#include <QStringList>
#include <QTimer>

#include <optional>
#include <stdexcept>

struct RecordedEvent {
    QString name;
    AnalyticsParams params;

    // The first match wins if a name repeats; nullopt means absent, which differs from a parameter
    // holding a null QVariant.
    std::optional<QVariant> value(const QString &param) const
    {
        for (const AnalyticsParam &p : params) {
            if (p.name == param)
                return p.value;
        }
        return std::nullopt;
    }
    QStringList names() const
    {
        QStringList out;
        for (const AnalyticsParam &p : params)
            out << p.name;
        return out;
    }
};

// A sink that keeps what it is given, and can be told to fail or stall.
class RecordingAnalyticsSink : public AnalyticsSink {
public:
    enum class Mode { deliver, failAtOnce, failLater, stall };
    Mode mode = Mode::deliver;
    QList<RecordedEvent> events;

    QCoro::Task<> logEvent(const QString &name, const AnalyticsParams &params) override
    {
        events.append({ name, params });
        const Mode current = mode;
        // Thrown inside a coroutine, this reaches whoever awaits the task, not the plain call.
        if (current == Mode::failAtOnce)
            throw std::runtime_error("sink refused");
        if (current == Mode::failLater) {
            QTimer timer;
            timer.setSingleShot(true);
            // Zero delay still suspends until the event loop runs, so the failure arrives after
            // the caller has moved on.
            timer.start(0);
            co_await timer;
            throw std::runtime_error("sink failed later");
        }
        if (current == Mode::stall)
            co_await m_never.wait();
    }

    QList<RecordedEvent> named(const QString &name) const
    {
        QList<RecordedEvent> out;
        for (const RecordedEvent &event : events) {
            if (event.name == name)
                out << event;
        }
        return out;
    }

private:
    Completion<void> m_never;
};

// Collects the debug lines printed while it lives.
class DebugLineCapture {
public:
    DebugLineCapture()
    {
        lines().clear();
        // Messages of every type land here and are not passed on to the previous handler.
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { lines().append(text); });
    }
    ~DebugLineCapture() { qInstallMessageHandler(m_previous); }
    DebugLogging m_debug;
    DebugLineCapture(const DebugLineCapture &) = delete;
    DebugLineCapture &operator=(const DebugLineCapture &) = delete;

    // Static because a handler is a plain function pointer and cannot capture an object; the lines
    // outlive the capture until the next one clears them.
    static QStringList &lines()
    {
        static QStringList captured;
        return captured;
    }

private:
    QtMessageHandler m_previous = nullptr;
};

inline AnalyticsPlatform testAnalyticsPlatform()
{
    return { QStringLiteral("2.0.0"), QStringLiteral("68"), QStringLiteral("en-GB"), QStringLiteral("linux"),
        QStringLiteral("Debian GNU/Linux 12 (bookworm)") };
}
