#pragma once

#include <QObject>
#include <QString>
#include <qqmlregistration.h>

// What the account card shows for the account service's busy flag and error
// text: the error or the explanation, and the progress indicator or the
// sign-in button. It keeps nothing of its own.
class NativeAccountCardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy MEMBER m_busy NOTIFY inputsChanged)
    Q_PROPERTY(QString errorText MEMBER m_errorText NOTIFY inputsChanged)
    Q_PROPERTY(bool hasAction MEMBER m_hasAction NOTIFY inputsChanged)
    Q_PROPERTY(QString message READ message NOTIFY inputsChanged)
    Q_PROPERTY(bool showsProgress READ showsProgress NOTIFY inputsChanged)
    Q_PROPERTY(bool buttonEnabled READ buttonEnabled NOTIFY inputsChanged)
public:
    using QObject::QObject;

    static QString explanation();

    QString message() const { return m_errorText.isEmpty() ? explanation() : m_errorText; }
    bool showsProgress() const { return m_busy; }
    bool buttonEnabled() const { return m_hasAction && !m_busy; }

signals:
    void inputsChanged();

private:
    bool m_busy = false;
    QString m_errorText;
    bool m_hasAction = false;
};
