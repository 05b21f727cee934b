#pragma once

#include "links/room_service_links.h"
#include "utils/engine_services.h"

#include <QObject>
#include <QPointer>
#include <qqmlregistration.h>

struct PlayTabDeps {
    // Each is none in a build without what it needs.
    QPointer<QuizRoomTransportLink> roomTransport;
    QPointer<QuestionServiceLink> questions;
};

// What the play page hands the live room page it opens: the app's one room
// transport and the question service.
class PlayTabState : public QObject, public ResolvedFromEngine<PlayTabState, PlayTabDeps> {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QuizRoomTransportLink *roomTransport READ roomTransport CONSTANT)
    Q_PROPERTY(QuestionServiceLink *questions READ questions CONSTANT)
public:
    using QObject::QObject;

    static PlayTabDeps resolveDeps(ServiceLocator &services);
    void takeDeps() {}

    QuizRoomTransportLink *roomTransport() const { return deps().roomTransport; }
    QuestionServiceLink *questions() const { return deps().questions; }
};
