#pragma once

#include <QObject>
#include <QString>
#include <qqmlregistration.h>

// The notice that the saved preferences could not be read at start: the
// app started as a new player and either kept the damaged file at
// `copyPath`, or could not use the file at `unreadablePath` at all (for
// `unreadableReason`) and keeps this run in memory only. It is pending while
// there is something to tell and the player has not closed it.
class DamagedPreferencesNoticeState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Where the damaged file was kept; empty: nothing to tell.
    Q_PROPERTY(QString copyPath READ copyPath WRITE setCopyPath NOTIFY newsChanged)
    // A file left as it was, that this run can neither read nor write.
    Q_PROPERTY(QString unreadablePath READ unreadablePath WRITE setUnreadablePath NOTIFY newsChanged)
    Q_PROPERTY(QString unreadableReason READ unreadableReason WRITE setUnreadableReason NOTIFY newsChanged)
    Q_PROPERTY(QString message READ message NOTIFY newsChanged)
    Q_PROPERTY(bool pending READ pending NOTIFY pendingChanged)
public:
    using QObject::QObject;

    QString copyPath() const { return m_copyPath; }
    void setCopyPath(const QString &path);
    QString unreadablePath() const { return m_unreadablePath; }
    void setUnreadablePath(const QString &path);
    QString unreadableReason() const { return m_unreadableReason; }
    void setUnreadableReason(const QString &reason);
    QString message() const;
    bool pending() const { return hasNews() && !m_dismissed; }

    // The player closed it; it stays closed.
    Q_INVOKABLE void dismiss();

signals:
    // What there is to tell changed.
    void newsChanged();
    void pendingChanged();

private:
    bool hasNews() const { return !m_copyPath.isEmpty() || !m_unreadablePath.isEmpty(); }
    void change(QString &field, const QString &value);

    QString m_copyPath;
    QString m_unreadablePath;
    QString m_unreadableReason;
    bool m_dismissed = false;
};
