/*
 * Checks that a device keeps one identifier: it is drawn at random on first use, stored in the
 * preferences and returned from then on. Each test prepares a store, awaits get() and compares the
 * result with what the store holds. The last test checks the generator alone.
 */
#include "support/task_wait.h"
#include "services/backend/device_id_service.h"

#include <QCoro/QCoroTask>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Anchored, so the whole text has to match: lower-case digits, a 4 opening the third group and 8,
// 9, a or b opening the fourth.
const QRegularExpression kUuid4(QRegularExpression::anchoredPattern(
    QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
}

TEST(DeviceIdService, FirstRunStoresAnIdThatLaterRunsReturn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    QString first;
    {
        // The service goes away with this block, so the later runs can get the id only from the
        // file.
        DeviceIdService service(PreferencesStore::openFile(path), RandomSource::secure());
        first = waitForTask(service.get());
    }
    EXPECT_EQ(first.size(), 36);
    EXPECT_TRUE(kUuid4.match(first).hasMatch()) << first.toStdString();
    auto reopened = PreferencesStore::openFile(path);
    EXPECT_EQ(reopened->getString(QStringLiteral("device_id_v1")), first);
    DeviceIdService next(reopened, RandomSource::secure());
    EXPECT_EQ(waitForTask(next.get()), first);
}

TEST(DeviceIdService, ReplacesAStoredEmptyText)
{
    auto prefs = PreferencesStore::inMemory();
    prefs->setString(QStringLiteral("device_id_v1"), QString());
    DeviceIdService service(prefs, RandomSource::secure());
    const QString id = waitForTask(service.get());
    EXPECT_TRUE(kUuid4.match(id).hasMatch());
    EXPECT_EQ(prefs->getString(QStringLiteral("device_id_v1")), id);
}

TEST(DeviceIdService, ReturnsAStoredIdAsItIs)
{
    auto prefs = PreferencesStore::inMemory();
    // Only an empty value is replaced; the shape of a stored one isn't checked.
    prefs->setString(QStringLiteral("device_id_v1"), QStringLiteral("not-a-uuid"));
    DeviceIdService service(prefs, RandomSource::secure());
    EXPECT_EQ(waitForTask(service.get()), QStringLiteral("not-a-uuid"));
}

TEST(DeviceIdService, SecondGetDoesNotReadTheStore)
{
    auto prefs = PreferencesStore::inMemory();
    DeviceIdService service(prefs, RandomSource::secure());
    const QString id = waitForTask(service.get());
    // With reads failing, the second call can succeed only from memory.
    prefs->setFailReads(true);
    EXPECT_EQ(waitForTask(service.get()), id);
}

TEST(DeviceIdService, FailedWriteKeepsNothingAndReportsTheFailure)
{
    auto prefs = PreferencesStore::inMemory();
    prefs->setFailWrites(true);
    DeviceIdService service(prefs, RandomSource::secure());
    EXPECT_THROW(waitForTask(service.get()), PreferencesError);
    prefs->setFailWrites(false);
    // Had the failed call remembered its id, this one could return it without storing it, and the
    // next check would fail.
    const QString id = waitForTask(service.get());
    EXPECT_EQ(prefs->getString(QStringLiteral("device_id_v1")), id);
}

TEST(Uuid4, HasVersionAndVariantBitsOverManyDraws)
{
    // A fixed seed makes the 500 draws the same in every run.
    SeededRandom random(7);
    for (int i = 0; i < 500; ++i) {
        const QString id = uuid4(random);
        ASSERT_TRUE(kUuid4.match(id).hasMatch()) << id.toStdString();
        // The third group starts at 8 + 1 + 4 + 1 = 14, the fourth at 14 + 4 + 1 = 19.
        EXPECT_EQ(id.at(14), QLatin1Char('4'));
        EXPECT_TRUE(QStringLiteral("89ab").contains(id.at(19)));
    }
}
