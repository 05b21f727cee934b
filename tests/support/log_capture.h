#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Every message printed while it lives, of any category and level.
class LogCapture {
public:
    LogCapture() { s_current = this, m_previous = qInstallMessageHandler(&LogCapture::handle); }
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
};

