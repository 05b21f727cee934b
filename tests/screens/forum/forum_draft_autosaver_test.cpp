// The draft autosave on its own, over writes the test finishes by hand: a
// change's save, saves that finish out of order, a failed write, a draft put
// back from elsewhere, nothing to write to, and "save now" behind a running
// save.
#include "screens/forum/forum_draft_autosaver.h"

#include "support/task_wait.h"
#include "support/test_util.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class ForumDraftAutosaverTest : public ::testing::Test {
public:
    // Each write records the draft as it stood and waits until the test ends it.
    ForumDraftAutosaver::Draft draft()
    {
        return {.write = [this]() -> std::optional<QCoro::Task<>> {
                    if (!writable)
                        return std::nullopt;
                    sent.append(text);
                    writes.append(Completion<void>());
                    return writes.back().wait();
                },
                .unsavedOnceWritten = [this] { return !keptOnDevice; },
                .failureText = QStringLiteral("Not saved."),
                .saveName = "test draft"};
    }

    // Ends the write `index` and waits until its save has taken the answer.
    void finish(ForumDraftAutosaver &saver, qsizetype index)
    {
        QSignalSpy written(&saver, &ForumDraftAutosaver::written);
        writes[index].setValue();
        ASSERT_TRUE(spinUntil([&] { return written.count() == 1; }));
    }
    void fail(ForumDraftAutosaver &saver, qsizetype index)
    {
        writes[index].setError(std::make_exception_ptr(std::runtime_error("disk full")));
        ASSERT_TRUE(spinUntil([&] { return !saver.error().isEmpty(); }));
    }

    // The autosaver's change to `typed`, with the write it starts.
    void type(ForumDraftAutosaver &saver, const QString &typed)
    {
        text = typed;
        const qsizetype before = writes.size();
        saver.changed();
        ASSERT_TRUE(spinUntil([&] { return writes.size() == before + 1; }));
    }

    QString text;
    bool writable = true;
    bool keptOnDevice = true;
    QStringList sent;
    QList<Completion<void>> writes;
};

} // namespace

TEST_F(ForumDraftAutosaverTest, AChangeIsUnsavedUntilItsSaveIsWrittenAndKept)
{
    ForumDraftAutosaver saver(draft(), false);
    QSignalSpy written(&saver, &ForumDraftAutosaver::written);
    type(saver, QStringLiteral("Hello"));
    EXPECT_TRUE(saver.unsaved());
    EXPECT_EQ(sent, QStringList{"Hello"});

    finish(saver, 0);
    EXPECT_TRUE(waitForTask(saver.lastSave()));
    EXPECT_FALSE(saver.unsaved());
    EXPECT_EQ(written.count(), 1);

    // Written but held in memory only: still unsaved.
    keptOnDevice = false;
    type(saver, QStringLiteral("Hello again"));
    finish(saver, 1);
    EXPECT_TRUE(waitForTask(saver.lastSave()));
    EXPECT_TRUE(saver.unsaved());
}

TEST_F(ForumDraftAutosaverTest, AnOlderSaveFinishingLastDoesNotMarkANewerChangeSaved)
{
    ForumDraftAutosaver saver(draft(), false);
    type(saver, QStringLiteral("a"));
    type(saver, QStringLiteral("ab"));
    finish(saver, 1);
    ASSERT_TRUE(waitForTask(saver.lastSave()));
    EXPECT_FALSE(saver.unsaved());

    type(saver, QStringLiteral("abc"));
    // The first write ends only now: the latest change is still unwritten.
    finish(saver, 0);
    EXPECT_TRUE(saver.unsaved());
    finish(saver, 2);
    EXPECT_TRUE(waitForTask(saver.lastSave()));
    EXPECT_FALSE(saver.unsaved());
    EXPECT_EQ(sent, (QStringList{"a", "ab", "abc"}));
}

TEST_F(ForumDraftAutosaverTest, AFailedWriteShowsItsTextUntilASaveGoesThrough)
{
    ForumDraftAutosaver saver(draft(), false);
    QSignalSpy errors(&saver, &ForumDraftAutosaver::errorChanged);
    QSignalSpy written(&saver, &ForumDraftAutosaver::written);
    type(saver, QStringLiteral("Hello"));
    fail(saver, 0);
    EXPECT_FALSE(waitForTask(saver.lastSave()));
    EXPECT_EQ(saver.error(), QStringLiteral("Not saved."));
    EXPECT_TRUE(saver.unsaved());
    EXPECT_EQ(written.count(), 0);

    type(saver, QStringLiteral("Hello!"));
    finish(saver, 1);
    EXPECT_TRUE(waitForTask(saver.lastSave()));
    EXPECT_TRUE(saver.error().isEmpty());
    EXPECT_FALSE(saver.unsaved());
    EXPECT_EQ(errors.count(), 2);
}

TEST_F(ForumDraftAutosaverTest, ADraftPutBackFromElsewhereIsNotTouchedBySavesStartedBefore)
{
    ForumDraftAutosaver saver(draft(), false);
    type(saver, QStringLiteral("typed before the reload"));
    saver.replaced(true);
    finish(saver, 0);
    EXPECT_TRUE(waitForTask(saver.lastSave()));
    EXPECT_TRUE(saver.unsaved());
}

TEST_F(ForumDraftAutosaverTest, WithNothingToWriteToASaveFailsQuietly)
{
    writable = false;
    ForumDraftAutosaver saver(draft(), true);
    EXPECT_FALSE(waitForTask(saver.save()));
    EXPECT_TRUE(saver.error().isEmpty());
    EXPECT_TRUE(saver.unsaved());
    // No change yet: nothing to wait for.
    EXPECT_TRUE(waitForTask(saver.lastSave()));
}

TEST_F(ForumDraftAutosaverTest, SaveNowWaitsForTheRunningSaveThenWritesAgain)
{
    ForumDraftAutosaver saver(draft(), false);
    type(saver, QStringLiteral("draft"));
    Completion<bool> done;
    completeFrom(saver.saveNow(), done);
    EXPECT_EQ(writes.size(), 1);

    finish(saver, 0);
    ASSERT_TRUE(spinUntil([&] { return writes.size() == 2; }));
    EXPECT_FALSE(done.isDone());
    finish(saver, 1);
    ASSERT_TRUE(spinUntil([&] { return done.isDone(); }));
    EXPECT_TRUE(done.get());
    EXPECT_FALSE(saver.unsaved());
}
