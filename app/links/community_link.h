#pragma once

// What the Community tab is given: the board's data service, the session
// service whose user changes reload the board, and the way out to the
// system browser for an announcement's link.

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <qqmlregistration.h>

#include <memory>

class EventsService;
class NakamaService;
class UserFeedbackLauncher;

class CommunityLink : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the app")
public:
    CommunityLink(std::shared_ptr<EventsService> events, std::shared_ptr<NakamaService> session,
                  std::shared_ptr<UserFeedbackLauncher> launcher, QObject *parent = nullptr);
    ~CommunityLink() override;

    EventsService *events() const { return m_events.get(); }
    NakamaService *session() const { return m_session.get(); }
    // Opens a web address with a host in the system browser; false when it
    // is no such address or nothing opened it.
    QCoro::Task<bool> openLink(QString address) const;

private:
    std::shared_ptr<EventsService> m_events;
    std::shared_ptr<NakamaService> m_session;
    std::shared_ptr<UserFeedbackLauncher> m_launcher;
};
