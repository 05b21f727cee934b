#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// Our debug lines are off by default; a test that looks at them (or checks
// that a secret never reaches one) turns them on while this lives.
class DebugLogging {
public:
    DebugLogging() { QLoggingCategory::setFilterRules(QStringLiteral("tamsel.*.debug=true")); }
    ~DebugLogging() { QLoggingCategory::setFilterRules(QString()); }
    DebugLogging(const DebugLogging &) = delete;
    DebugLogging &operator=(const DebugLogging &) = delete;
};

// Every message printed while it lives, of any category and level; debug
// lines only `withDebug`.
class LogCapture {
public:
    enum Debug { withoutDebug, withDebug };

    explicit LogCapture(Debug debug = withoutDebug)
    {
        if (debug == withDebug)
            m_debug.emplace();
        s_current = this, m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList lines;
    QStringList linesWith(const QString &text) const { return lines.filter(text); }

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (s_current)
            s_current->lines.append(message);
    }
    static inline LogCapture *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    std::optional<DebugLogging> m_debug;
};

