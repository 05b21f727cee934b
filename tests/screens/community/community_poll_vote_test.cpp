// A vote on a board poll over the real events service and the loopback game
// server: which answers confirm it, the poll counted as voting while the
// vote is in flight, and a build without the board.
#include "screens/community/community_poll_vote.h"

#include "community_board_world.h"
#include "support/task_wait.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Checks how a vote is sent, tracked and confirmed. CommunityPollVote::vote marks the poll as
// voting, sends the request through the events service, and gives back a poll only if the answer
// passes confirmed; otherwise the result is empty. The first test calls confirmed directly with
// ready-made answers, and the others go through the loopback server, where voteCalls records the
// requests that arrived.
class CommunityPollVoteTest : public CommunityBoardWorld {};

} // namespace

TEST(CommunityPollVote, OnlyAnAnswerNamingThePollWithTheChosenOptionConfirms)
{
    // All cases ask about poll P and option 1. The rejected ones name another poll, lack a vote,
    // carry option 0, give the vote as 1.0 instead of an integer, or have the wrong shape. A
    // malformed answer must come back as unconfirmed and not throw.
    const struct {
        const char *answer; // nullptr: no answer
        bool confirms;
    } cases[] = {
        {R"({"poll_id":"P","question":"Q","options":["Oat","Soy"],"your_vote":1,"results":{"counts":[0,1],"total":1}})",
         true},
        {R"({"poll_id":"X","question":"Q","options":["Oat","Soy"],"your_vote":1,"results":{"counts":[0,1],"total":1}})",
         false},
        {R"({"poll_id":"P","question":"Q","options":["Oat","Soy"]})", false},
        {R"({"poll_id":"P","question":"Q","options":["Oat","Soy"],"your_vote":0,"results":{"counts":[1,0],"total":1}})",
         false},
        {R"({"poll_id":"P","question":"Q","options":["Oat","Soy"],"your_vote":1.0,"results":{"counts":[0,1],"total":1}})",
         false},
        {R"({"poll_id":"P","options":"none","your_vote":1})", false},
        {R"({"poll_id":7,"your_vote":1})", false},
        {R"(["P"])", false},
        {nullptr, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "no answer");
        const std::optional<Json> answer = c.answer ? std::optional<Json>(Json::parse(c.answer)) : std::nullopt;
        const auto poll = CommunityPollVote::confirmed(answer, QStringLiteral("P"), 1);
        // A mismatch ends the test here, before the poll is read, and the trace above names the
        // answer that caused it.
        ASSERT_EQ(poll.has_value(), c.confirms);
        if (poll) {
            EXPECT_EQ(poll->eventId, QStringLiteral("P"));
            EXPECT_EQ(poll->kind, QStringLiteral("poll"));
            EXPECT_EQ(poll->payload.at("results").at("total"), 1);
        }
    }
}

TEST_F(CommunityPollVoteTest, APollIsVotingFromTheCallUntilTheAnswer)
{
    answerVote(QStringLiteral(
        R"({"poll_id":"P","question":"Q","options":["Oat","Soy"],"your_vote":0,"results":{"counts":[2,1],"total":3}})"));
    CommunityPollVote votes;
    QSignalSpy changed(&votes, &CommunityPollVote::votingChanged);
    auto voting = votes.vote(events.get(), QStringLiteral("P"), 0);
    // Checked before anything waits for the server: the poll is already marked when vote returns,
    // so a second tap can be blocked at once.
    EXPECT_TRUE(votes.isVoting(QStringLiteral("P")));
    EXPECT_EQ(changed.size(), 1);
    const auto poll = waitForTask(std::move(voting));
    ASSERT_TRUE(poll.has_value());
    EXPECT_EQ(poll->payload.at("your_vote"), 0);
    EXPECT_TRUE(votes.voting().isEmpty());
    // The second signal comes when the mark is removed, so a view hears both the start and the end
    // of the vote.
    EXPECT_EQ(changed.size(), 2);
    ASSERT_EQ(voteCalls.size(), 1);
    // Option 0 has to be sent as a real index and not be left out as an empty value.
    EXPECT_TRUE(voteCalls.first().contains(QStringLiteral("\"option_index\":0"))) << voteCalls.first().toStdString();
}

TEST_F(CommunityPollVoteTest, AFailedVoteOrNoBoardConfirmsNothing)
{
    CommunityPollVote votes;
    // No vote answer is scripted, so the fixture replies with an error. The request did arrive,
    // which the count of 1 shows.
    EXPECT_FALSE(waitForTask(votes.vote(events.get(), QStringLiteral("P"), 0)).has_value());
    EXPECT_EQ(voteCalls.size(), 1);
    // Without a service the vote ends empty and sends nothing, so the count stays at 1. Neither
    // failure may leave the poll marked as voting.
    EXPECT_FALSE(waitForTask(votes.vote(nullptr, QStringLiteral("P"), 0)).has_value());
    EXPECT_EQ(voteCalls.size(), 1);
    EXPECT_TRUE(votes.voting().isEmpty());
}
