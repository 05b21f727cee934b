#pragma once

#include <QObject>
#include <QString>
#include <qqmlregistration.h>

// The notice that the saved preferences could not be read at start: the
// app started as a new player and kept the damaged file at `copyPath`. It is
// pending while there is a copy to tell of and the player has not closed it.
class DamagedPreferencesNoticeState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Where the damaged file was kept; empty: nothing to tell.
    Q_PROPERTY(QString copyPath READ copyPath WRITE setCopyPath NOTIFY copyPathChanged)
    Q_PROPERTY(QString message READ message NOTIFY copyPathChanged)
    Q_PROPERTY(bool pending READ pending NOTIFY pendingChanged)
public:
    using QObject::QObject;

    QString copyPath() const { return m_copyPath; }
    void setCopyPath(const QString &path);
    QString message() const;
    bool pending() const { return !m_copyPath.isEmpty() && !m_dismissed; }

    // The player closed it; it stays closed.
    Q_INVOKABLE void dismiss();

signals:
    void copyPathChanged();
    void pendingChanged();

private:
    QString m_copyPath;
    bool m_dismissed = false;
};
