#pragma once

// The community guidelines, shown for reading or to agree to once on this
// device before writing.

#include "links/forum_link.h"
#include "utils/engine_services.h"

#include <QObject>
#include <QPointer>
#include <qqmlregistration.h>

struct ForumGuidelinesDeps {
    QPointer<ForumLink> link;
};

class ForumGuidelinesState : public QObject, public ResolvedFromEngine<ForumGuidelinesState, ForumGuidelinesDeps> {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // Opens the terms and tells the support address.
    Q_PROPERTY(ForumLink *link READ link CONSTANT)
    Q_PROPERTY(bool agreeing READ agreeing NOTIFY agreeChanged)
    Q_PROPERTY(QString agreeError READ agreeError NOTIFY agreeChanged)
public:
    using QObject::QObject;

    static ForumGuidelinesDeps resolveDeps(ServiceLocator &services);
    void takeDeps() {}

    ForumLink *link() const { return deps().link; }
    bool agreeing() const { return m_agreeing; }
    QString agreeError() const { return m_agreeError; }

    // Stores the agreement; agreed once it is stored.
    Q_INVOKABLE void agree();

signals:
    void agreeChanged();
    void agreed();

private:
    bool m_agreeing = false;
    QString m_agreeError;
};
