#pragma once

// The community guidelines, shown for reading or to agree to once on this
// device before writing.

#include "links/forum_link.h"

#include <QObject>
#include <QPointer>
#include <qqmlregistration.h>

class ForumGuidelinesState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ForumLink *link MEMBER m_link NOTIFY linkChanged)
    Q_PROPERTY(bool agreeing READ agreeing NOTIFY agreeChanged)
    Q_PROPERTY(QString agreeError READ agreeError NOTIFY agreeChanged)
public:
    using QObject::QObject;

    bool agreeing() const { return m_agreeing; }
    QString agreeError() const { return m_agreeError; }

    // Stores the agreement; agreed once it is stored.
    Q_INVOKABLE void agree();

signals:
    void linkChanged();
    void agreeChanged();
    void agreed();

private:
    QPointer<ForumLink> m_link;
    bool m_agreeing = false;
    QString m_agreeError;
};
