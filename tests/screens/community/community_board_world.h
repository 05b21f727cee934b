#pragma once

// The community board's services as the tab gets them: the real events
// service over the session service, with the loopback game server answering
// the board and vote RPCs as each test scripts them.

#include "links/community_link.h"
#include "services/community/events_service.h"
#include "support/nakama_service_fixture.h"

#include <functional>
#include <memory>

using namespace std::chrono_literals;

class CommunityBoardWorld : public NakamaServiceFixture {
public:
    void SetUp() override
    {
        NakamaServiceFixture::SetUp();
        start();
        session = std::shared_ptr<NakamaService>(service.get(), [](NakamaService *) {});
        // Far above any answer on a loaded machine: a board the test stalls
        // ends with the session's own request limit.
        events = std::make_shared<EventsService>(session, preferences, 60s);
        link = std::make_unique<CommunityLink>(events, session, nullptr);
        server.setRpc(QStringLiteral("tamsel_poll_vote"), [this](const FakeGameServer::RpcCall &call) {
            voteCalls.append(call.payload);
            if (voteReply)
                return voteReply(call);
            return RpcReply::error(13, QStringLiteral("no"));
        });
    }

    void answerBoard(const QString &json)
    {
        server.setRpc(QStringLiteral("tamsel_events_current"), [this, json](const FakeGameServer::RpcCall &) {
            ++boardCalls;
            return RpcReply::ok(json);
        });
    }
    void failBoard()
    {
        server.setRpc(QStringLiteral("tamsel_events_current"), [this](const FakeGameServer::RpcCall &) {
            ++boardCalls;
            return RpcReply::error(13, QStringLiteral("down"));
        });
    }
    void answerVote(const QString &json)
    {
        voteReply = [json](const FakeGameServer::RpcCall &) { return RpcReply::ok(json); };
    }

    std::shared_ptr<NakamaService> session;
    std::shared_ptr<EventsService> events;
    std::unique_ptr<CommunityLink> link;
    int boardCalls = 0;
    QStringList voteCalls;
    std::function<RpcReply(const FakeGameServer::RpcCall &)> voteReply;
};
