/*
 * Exercises a key-value store kept as one JSON file, plus a memory form whose failures can be
 * switched on. Tests write through one store and open a second one on the same path, since a fresh
 * read shows what really reached the file. A write goes out at once unless a batch gathers it or
 * batchHeld leaves it waiting, and changed signals follow the storing, not the setting. Keys
 * claimed with keepInOwnFile live in a file beside the main one and must be claimed again after a
 * reopen. A main file that cannot be read leaves the store working in memory.
 */
#include "services/storage/preferences_store.h"

#include "support/file_size_limit.h"
#include "support/log_capture.h"
#include "support/unprivileged_rerun.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(PreferencesStore, FileFormKeepsEveryKindAcrossReopen)
{
    QTemporaryDir dir;
    // The folder nested does not exist yet, so the store has to create it on the way to its first
    // write.
    const QString path = dir.filePath(QStringLiteral("nested/prefs.json"));
    {
        auto store = PreferencesStore::openFile(path);
        store->setString(QStringLiteral("s"), QStringLiteral("tofu \u00e9"));
        store->setBool(QStringLiteral("b"), true);
        // This is 2^53 + 1, which a double rounds to 9007199254740992, so a detour through a
        // double anywhere between set and get would be caught.
        store->setInt(QStringLiteral("i"), 9007199254740993LL); // above 2^53
        // The empty string in the middle must not be dropped, and the last element must stay text
        // although it looks like JSON.
        store->setStringList(QStringLiteral("l"), {QStringLiteral("a"), QString(), QStringLiteral("{\"x\":1}")});
        store->setString(QStringLiteral("gone"), QStringLiteral("x"));
        store->remove(QStringLiteral("gone"));
    }
    auto store = PreferencesStore::openFile(path);
    EXPECT_EQ(store->getString(QStringLiteral("s")), QStringLiteral("tofu \u00e9"));
    EXPECT_EQ(store->getBool(QStringLiteral("b")), true);
    EXPECT_EQ(store->getInt(QStringLiteral("i")), 9007199254740993LL);
    EXPECT_EQ(store->getStringList(QStringLiteral("l")),
              QStringList({QStringLiteral("a"), QString(), QStringLiteral("{\"x\":1}")}));
    EXPECT_FALSE(store->contains(QStringLiteral("gone")));
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup), 0);
    // Qt reports the rights of the current user (0x0700) next to those of the owner (0x7000). The
    // mask drops the former, so what remains must be the owner's three bits and nothing for group
    // or others, mode 0700.
    EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("nested"))).permissions() & 0xF077,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(PreferencesStore, WrongKindReadsAsAbsent)
{
    auto store = PreferencesStore::inMemory();
    store->setInt(QStringLiteral("n"), 3);
    // A getter answers for its own kind alone. A mismatch is neither converted nor treated as an
    // error, and it leaves the stored 3 readable as an integer.
    EXPECT_EQ(store->getString(QStringLiteral("n")), std::nullopt);
    EXPECT_EQ(store->getBool(QStringLiteral("n")), std::nullopt);
    EXPECT_EQ(store->getInt(QStringLiteral("n")), 3);
}

TEST(PreferencesStore, ReloadSeesAnotherWriter)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    auto reader = PreferencesStore::openFile(path);
    auto writer = PreferencesStore::openFile(path);
    writer->setString(QStringLiteral("k"), QStringLiteral("v"));
    // The reader took its values when it opened and does not follow the file, so the new key
    // appears to it after reload.
    EXPECT_FALSE(reader->contains(QStringLiteral("k")));
    reader->reload();
    EXPECT_EQ(reader->getString(QStringLiteral("k")), QStringLiteral("v"));
}

TEST(PreferencesStore, CorruptFileIsKeptAsideAndReadsEmpty)
{
    // Valid JSON is not enough, the top level must be an object. A file of zero bytes counts as
    // damaged too, whereas a missing file does not.
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"cut short", QByteArray("{\"k\": \"half")},
        {"garbage", QByteArray("\x89PNG\r\n\x1a\n\0\0")},
        {"not an object", QByteArray("[1,2]")},
        {"empty", QByteArray()},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.json"));
        {
            // The inner scope closes the file, which flushes its bytes before the store opens the
            // same path.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        auto store = PreferencesStore::openFile(path);
        EXPECT_TRUE(store->keys().isEmpty()) << c.name;
        const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("prefs.json.corrupt-*")});
        ASSERT_EQ(aside.size(), 1) << c.name;
        // The store says where the copy went, so the player can be told.
        EXPECT_EQ(store->damagedCopy(), dir.filePath(aside.first())) << c.name;
        QFile copy(dir.filePath(aside.first()));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << c.name;
        EXPECT_EQ(copy.readAll(), c.bytes) << c.name;
        store->setBool(QStringLiteral("fresh"), true);
        // The first store has meanwhile written a valid file, so this one finds no damage and must
        // not report the old copy again.
        const auto reopened = PreferencesStore::openFile(path);
        EXPECT_EQ(reopened->getBool(QStringLiteral("fresh")), true) << c.name;
        EXPECT_EQ(reopened->damagedCopy(), std::nullopt) << c.name;
    }
    // A readable file and no file at all leave nothing to tell.
    QTemporaryDir dir;
    EXPECT_EQ(PreferencesStore::openFile(dir.filePath(QStringLiteral("none.json")))->damagedCopy(), std::nullopt);
}

TEST(PreferencesStore, FailedWriteChangesNothing)
{
    QTemporaryDir dir;
    // A plain file in place of the parent folder stops the write for root as well, which missing
    // permissions would not.
    const QString blocked = dir.filePath(QStringLiteral("blocker"));
    {
        QFile file(blocked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)); // a file where the folder should be
    }
    auto store = PreferencesStore::openFile(blocked + QStringLiteral("/prefs.json"));
    // A failed write takes the new value back, so memory never claims something the file does not
    // have.
    EXPECT_THROW(store->setString(QStringLiteral("k"), QStringLiteral("v")), PreferencesError);
    EXPECT_FALSE(store->contains(QStringLiteral("k")));

    auto memory = PreferencesStore::inMemory();
    memory->setString(QStringLiteral("k"), QStringLiteral("old"));
    memory->setFailWrites(true);
    EXPECT_THROW(memory->setString(QStringLiteral("k"), QStringLiteral("new")), PreferencesError);
    EXPECT_THROW(memory->remove(QStringLiteral("k")), PreferencesError);
    // Reading works normally again from here, and finding old shows that neither the failed set
    // nor the failed remove left a trace.
    memory->setFailWrites(false);
    EXPECT_EQ(memory->getString(QStringLiteral("k")), QStringLiteral("old"));
    memory->setFailReads(true);
    EXPECT_THROW(memory->getString(QStringLiteral("k")), PreferencesError);
}

namespace {

// Gives empty bytes when the file cannot be opened, so a missing file looks like an empty one.
// This also lets stateOf describe a folder or a file without read permission.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces earlier content. A failed ASSERT_TRUE returns from this helper alone: the test is
// marked as failed, but its caller runs on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The key used wherever a value gets a file of its own. Its text is also written out in the JSON
// literals and in the file name prefs.release_cache.json below, so these have to change together.
const QString kCache = QStringLiteral("release_cache");

} // namespace

TEST(PreferencesStoreBatch, WritesAreSeenInsideAndStoredTogetherAfter)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    auto store = PreferencesStore::openFile(path);
    store->setInt(QStringLiteral("n"), 1);
    // Taken after the first write, so the comparison inside the batch is against a file that
    // already exists and holds n = 1.
    const QByteArray before = fileBytes(path);
    QStringList changed;
    QObject::connect(store.get(), &PreferencesStore::changed, [&](const QString &key) { changed << key; });
    int notices = 0;

    store->batch([&] {
        // The read goes through the store in the middle of the batch: 1 + 1 gives 2, so later
        // steps can build on earlier ones that are not stored yet.
        store->setInt(QStringLiteral("n"), *store->getInt(QStringLiteral("n")) + 1);
        store->setString(QStringLiteral("s"), QStringLiteral("x"));
        // Removing a key that is not there changes nothing, which is why it is missing from the
        // signalled keys after the batch.
        store->remove(QStringLiteral("never there"));
        // The callback waits until the batch is stored. Run at once, it would announce a write
        // that can still fail.
        store->whenStored(store.get(), [&] { ++notices; });
        EXPECT_EQ(store->getInt(QStringLiteral("n")), 2);
        EXPECT_EQ(store->getString(QStringLiteral("s")), QStringLiteral("x"));
        EXPECT_EQ(fileBytes(path), before); // nothing reaches the file yet
        EXPECT_TRUE(changed.isEmpty());
        EXPECT_EQ(notices, 0);
    });

    EXPECT_EQ(changed, QStringList({QStringLiteral("n"), QStringLiteral("s")}));
    EXPECT_EQ(notices, 1);
    auto reopened = PreferencesStore::openFile(path);
    EXPECT_EQ(reopened->getInt(QStringLiteral("n")), 2);
    EXPECT_EQ(reopened->getString(QStringLiteral("s")), QStringLiteral("x"));
}

// Each way a batch can fail leaves the file and the values as before it,
// keeps what was written before the batch, and signals nothing.
TEST(PreferencesStoreBatch, AFailedBatchLeavesEverythingAsBefore)
{
    // The failures strike at different moments: before any write begins, when the partial file
    // cannot be created, and while it is being filled.
    enum class Failure { bodyThrows, fileCannotBeWritten, fileFullHalfWay };
    for (const Failure failure : {Failure::bodyThrows, Failure::fileCannotBeWritten, Failure::fileFullHalfWay}) {
        SCOPED_TRACE(int(failure));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.json"));
        auto store = PreferencesStore::openFile(path);
        store->setString(QStringLiteral("kept"), QStringLiteral("old"));
        store->setString(QStringLiteral("gone"), QStringLiteral("old"));
        const QByteArray before = fileBytes(path);
        if (failure == Failure::fileCannotBeWritten) { // the partial file's name is taken by a folder
            ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("prefs.json.partial")));
        }
        QStringList changed;
        QObject::connect(store.get(), &PreferencesStore::changed, [&](const QString &key) { changed << key; });
        bool noticed = false;

        const auto body = [&] {
            store->setString(QStringLiteral("kept"), QString(4096, QLatin1Char('n')));
            store->remove(QStringLiteral("gone"));
            store->setBool(QStringLiteral("new"), true);
            store->whenStored(store.get(), [&] { noticed = true; });
            if (failure == Failure::bodyThrows)
                throw std::runtime_error("step failed");
        };
        if (failure == Failure::fileFullHalfWay) {
            // The old content plus 100 bytes fits but the 4096 letters do not, so the write begins
            // and then runs out of room.
            FileSizeLimit limit(before.size() + 100);
            EXPECT_THROW(store->batch(body), PreferencesError);
        } else if (failure == Failure::bodyThrows) {
            // An exception from the body is not swallowed: it reaches the caller of batch once the
            // values have been put back.
            EXPECT_THROW(store->batch(body), std::runtime_error);
        } else {
            EXPECT_THROW(store->batch(body), PreferencesError);
        }

        // These keys stand for the different kinds of undo: kept was overwritten, gone was
        // removed, and new did not exist before.
        EXPECT_EQ(store->getString(QStringLiteral("kept")), QStringLiteral("old"));
        EXPECT_EQ(store->getString(QStringLiteral("gone")), QStringLiteral("old"));
        EXPECT_FALSE(store->contains(QStringLiteral("new")));
        EXPECT_EQ(fileBytes(path), before);
        EXPECT_TRUE(changed.isEmpty());
        EXPECT_FALSE(noticed);
        // Looked at for this failure alone, because in the case before it the name belongs to a
        // folder made by the test itself.
        if (failure == Failure::fileFullHalfWay) {
            EXPECT_FALSE(QFile::exists(path + QStringLiteral(".partial")));
        }

        // The store goes on working.
        QDir(dir.path()).rmdir(QStringLiteral("prefs.json.partial"));
        store->setBool(QStringLiteral("new"), true);
        EXPECT_EQ(PreferencesStore::openFile(path)->getBool(QStringLiteral("new")), true);
    }
}

TEST(PreferencesStoreBatch, AnInnerBatchJoinsTheOuterOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    auto store = PreferencesStore::openFile(path);
    // Stored as 0 beforehand so that the rollback has an old value to return to. Without it, a
    // restored key and a merely deleted one would look the same.
    store->setInt(QStringLiteral("inner failed"), 0);
    store->batch([&] {
        store->setInt(QStringLiteral("outer"), 1);
        store->batch([&] { store->setInt(QStringLiteral("inner"), 2); });
        EXPECT_FALSE(PreferencesStore::openFile(path)->contains(QStringLiteral("inner"))); // held for the outer one
        // Catching the exception here keeps the outer batch alive. If it escaped, the outer body
        // would fail too and take outer and inner back with it.
        try {
            store->batch([&] {
                store->setInt(QStringLiteral("inner failed"), 3);
                throw std::runtime_error("inner step");
            });
        } catch (const std::runtime_error &) {
        }
        EXPECT_EQ(store->getInt(QStringLiteral("inner failed")), 0); // only the failed batch's keys went back
    });
    auto reopened = PreferencesStore::openFile(path);
    EXPECT_EQ(reopened->getInt(QStringLiteral("outer")), 1);
    EXPECT_EQ(reopened->getInt(QStringLiteral("inner")), 2);
    EXPECT_EQ(reopened->getInt(QStringLiteral("inner failed")), 0);

    // An outer failure takes the joined inner writes back too.
    auto memory = PreferencesStore::inMemory();
    memory->setFailWrites(true);
    EXPECT_THROW(memory->batch([&] {
        memory->batch([&] { memory->setInt(QStringLiteral("inner"), 1); });
        memory->setInt(QStringLiteral("outer"), 1);
    }),
                 PreferencesError);
    memory->setFailWrites(false);
    // Not even the key of the inner batch remains, although that batch had come to its end before
    // the outer one failed.
    EXPECT_TRUE(memory->keys().isEmpty());
}

// A held batch is read at once but reaches the file only when stored, or
// with the next write; a failed store gives its keys back their old values.
TEST(PreferencesStoreBatch, AHeldBatchWaitsForItsStoreOrTheNextWrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    {
        auto store = PreferencesStore::openFile(path);
        store->setString(QStringLiteral("player"), QStringLiteral("kept"));
        const QByteArray before = fileBytes(path);
        QStringList changed;
        QObject::connect(store.get(), &PreferencesStore::changed, [&](const QString &key) { changed << key; });
        // The batch ends without a write, so the changed signal waits as well: it is tied to
        // storing, while the getter sees the new value at once.
        store->batchHeld([&] { store->setString(QStringLiteral("mark"), QStringLiteral("1")); });
        EXPECT_EQ(store->getString(QStringLiteral("mark")), QStringLiteral("1"));
        EXPECT_TRUE(store->holdsWrites());
        EXPECT_EQ(fileBytes(path), before);
        EXPECT_TRUE(changed.isEmpty());
        store->storeHeld();
        EXPECT_FALSE(store->holdsWrites());
        EXPECT_EQ(changed, QStringList({QStringLiteral("mark")}));
        EXPECT_EQ(PreferencesStore::openFile(path)->getString(QStringLiteral("mark")), QStringLiteral("1"));
    }
    {
        // A write of the player's own in between stores both at once.
        auto store = PreferencesStore::openFile(path);
        store->batchHeld([&] { store->setString(QStringLiteral("mark"), QStringLiteral("2")); });
        // A plain write of an unrelated key carries the held mark along. Left behind, the earlier
        // change would reach the file after the later one, or be lost on its own.
        store->setInt(QStringLiteral("score"), 7);
        EXPECT_FALSE(store->holdsWrites());
        auto reopened = PreferencesStore::openFile(path);
        EXPECT_EQ(reopened->getString(QStringLiteral("mark")), QStringLiteral("2"));
        EXPECT_EQ(reopened->getInt(QStringLiteral("score")), 7);
        EXPECT_EQ(reopened->getString(QStringLiteral("player")), QStringLiteral("kept"));
    }
    {
        // Reloading stores them first; so does the store's end (a quit).
        auto store = PreferencesStore::openFile(path);
        store->batchHeld([&] { store->setString(QStringLiteral("mark"), QStringLiteral("3")); });
        // A second store still reads 2, which proves that the 3 is in memory alone at this point.
        EXPECT_EQ(PreferencesStore::openFile(path)->getString(QStringLiteral("mark")), QStringLiteral("2"));
        // The order inside reload matters: reading before storing would put the file's 2 over the
        // held 3.
        store->reload();
        EXPECT_FALSE(store->holdsWrites());
        EXPECT_EQ(store->getString(QStringLiteral("mark")), QStringLiteral("3"));
        // This one is still held when the scope closes. The store's destructor writes it, and the
        // check after the brace finds 4.
        store->batchHeld([&] { store->setString(QStringLiteral("mark"), QStringLiteral("4")); });
        EXPECT_EQ(PreferencesStore::openFile(path)->getString(QStringLiteral("mark")), QStringLiteral("3"));
    }
    EXPECT_EQ(PreferencesStore::openFile(path)->getString(QStringLiteral("mark")), QStringLiteral("4"));

    auto memory = PreferencesStore::inMemory();
    memory->setString(QStringLiteral("mark"), QStringLiteral("old"));
    memory->batchHeld([&] { memory->setString(QStringLiteral("mark"), QStringLiteral("new")); });
    memory->setFailWrites(true);
    // The failure undoes its own key and no more: score is gone, while mark keeps the held value
    // because a later attempt may still store it.
    EXPECT_THROW(memory->setInt(QStringLiteral("score"), 1), PreferencesError);
    EXPECT_TRUE(memory->holdsWrites()); // the failed write leaves them held
    EXPECT_EQ(memory->getString(QStringLiteral("mark")), QStringLiteral("new"));
    // Writes still fail here, yet storeHeld does not throw. It gives the held change up instead,
    // so mark falls back to old and nothing is left waiting.
    memory->storeHeld();
    EXPECT_FALSE(memory->holdsWrites());
    EXPECT_EQ(memory->getString(QStringLiteral("mark")), QStringLiteral("old"));
    EXPECT_FALSE(memory->contains(QStringLiteral("score")));
}

TEST(PreferencesStoreOwnFiles, ALargeValueLivesInItsOwnFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    const QString big(200000, QLatin1Char('r'));
    auto store = PreferencesStore::openFile(path);
    store->keepInOwnFile(kCache);
    const QString own = store->ownFilePath(kCache);
    EXPECT_EQ(QFileInfo(own).absolutePath(), QFileInfo(path).absolutePath());
    store->setString(kCache, big);
    store->setBool(QStringLiteral("flag"), true);
    // Compared again after the next flag change, which must write the main file and leave this one
    // alone.
    const QByteArray ownBytes = fileBytes(own);

    EXPECT_FALSE(fileBytes(path).contains("rrrr")); // a flag write never carries the cache
    EXPECT_LT(fileBytes(path).size(), 100);
    store->setBool(QStringLiteral("flag"), false);
    EXPECT_EQ(fileBytes(own), ownBytes);
    // The mask drops the owner's bits, which repeat those of the current user for a file this user
    // owns. A bit left for group or others would make the comparison fail.
    EXPECT_EQ(QFileInfo(own).permissions() & 0x0FFF, QFile::ReadUser | QFile::WriteUser); // 0600
    // The key is listed like those of the main file, so callers need not know where a value is
    // kept.
    EXPECT_TRUE(store->keys().contains(kCache));

    auto reopened = PreferencesStore::openFile(path);
    // A new store has to be told again which key lives outside, since the main file keeps no
    // record of it.
    reopened->keepInOwnFile(kCache);
    EXPECT_EQ(reopened->getString(kCache), big);
    reopened->remove(kCache);
    // Removal deletes the file itself and leaves no empty object behind.
    EXPECT_FALSE(QFile::exists(own));
    EXPECT_FALSE(reopened->contains(kCache));
}

TEST(PreferencesStoreOwnFiles, AMissingOrDamagedOwnFileReadsAsAbsent)
{
    struct Case {
        const char *name;
        std::optional<QByteArray> bytes; // none: no file
    };
    // An own file is an object with the value under its key. A well-formed file therefore still
    // reads as absent when the value is a list or the key is a different one.
    for (const Case &c : {Case{"missing", std::nullopt}, Case{"cut short", QByteArray("{\"release_cache\":\"abc")},
                          Case{"wrong kind", QByteArray("{\"release_cache\":[1,2]}")},
                          Case{"other key", QByteArray("{\"other\":\"abc\"}")}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.json"));
        auto store = PreferencesStore::openFile(path);
        store->setBool(QStringLiteral("flag"), true);
        // The path can be asked for before the key is claimed, so the damaged bytes are in place
        // when keepInOwnFile is called.
        if (c.bytes)
            writeBytes(store->ownFilePath(kCache), *c.bytes);
        store->keepInOwnFile(kCache);
        EXPECT_FALSE(store->contains(kCache));
        EXPECT_EQ(store->getString(kCache), std::nullopt);
        // The key must be missing from this list as well, or a caller walking the keys would meet
        // one that has no value.
        EXPECT_EQ(store->keys(), QStringList{QStringLiteral("flag")});
        // Damage does not block the key: the next write puts a good value in its place.
        store->setString(kCache, QStringLiteral("fresh"));
        EXPECT_EQ(store->getString(kCache), QStringLiteral("fresh"));
    }
}

TEST(PreferencesStoreOwnFiles, AValueStoredInsideTheFileMovesOut)
{
    for (const bool ownFileToo : {false, true}) {
        SCOPED_TRACE(ownFileToo);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.json"));
        // Written by hand to get a main file that still carries the value inside, next to a flag
        // that has to survive the move.
        writeBytes(path, "{\"flag\":true,\"release_cache\":\"inside\"}");
        auto store = PreferencesStore::openFile(path);
        if (ownFileToo) // a move cut short after the own file was written
            writeBytes(store->ownFilePath(kCache), "{\"release_cache\":\"own\"}");
        EXPECT_EQ(store->getString(kCache), QStringLiteral("inside")); // before anyone claims it
        store->keepInOwnFile(kCache);

        const QString expected = ownFileToo ? QStringLiteral("own") : QStringLiteral("inside");
        // When both copies exist, the own file wins over the one left in the main file. When there
        // is just the inner copy, it is carried over unchanged.
        EXPECT_EQ(store->getString(kCache), expected);
        // Claiming also takes the key out of the main file. Otherwise two copies could drift
        // apart, and every flag write would carry the large value again.
        EXPECT_FALSE(fileBytes(path).contains("release_cache"));
        auto reopened = PreferencesStore::openFile(path);
        // Until it is claimed again the key is unknown to a new store, because the main file no
        // longer mentions it.
        EXPECT_FALSE(reopened->contains(kCache));
        reopened->keepInOwnFile(kCache);
        EXPECT_EQ(reopened->getString(kCache), expected);
        EXPECT_EQ(reopened->getBool(QStringLiteral("flag")), true);
    }
}

TEST(PreferencesStoreOwnFiles, TheMemoryFormKeepsTheSameKeys)
{
    auto store = PreferencesStore::inMemory();
    store->setString(kCache, QStringLiteral("before"));
    // There are no files to move between here, but the claim must neither lose the value nor list
    // the key twice, so callers can use either form in the same way.
    store->keepInOwnFile(kCache);
    EXPECT_EQ(store->getString(kCache), QStringLiteral("before"));
    store->setString(kCache, QStringLiteral("after"));
    EXPECT_EQ(store->getString(kCache), QStringLiteral("after"));
    EXPECT_EQ(store->keys(), QStringList{kCache});
}

TEST(PreferencesStoreFiles, LeftoversOfAnInterruptedWriteGoOnOpen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    writeBytes(path, "{\"flag\":true}");
    // These are the partial names of the main file and of the claimed key's own file. The names in
    // the second list merely look similar: matching loosely on prefs or on .partial would delete
    // files that are not the store's.
    const QStringList leftovers = {QStringLiteral("prefs.json.partial"), QStringLiteral("prefs.release_cache.json.partial")};
    const QStringList others = {QStringLiteral("prefs.json.backup"), QStringLiteral("prefs.json.Ab12Cd"),
                                QStringLiteral("prefs.partial"), QStringLiteral("notes.json.partial")};
    for (const QString &name : leftovers + others)
        writeBytes(dir.filePath(name), "{\"half");

    auto store = PreferencesStore::openFile(path);
    store->keepInOwnFile(kCache);
    for (const QString &name : leftovers)
        EXPECT_FALSE(QFile::exists(dir.filePath(name))) << name.toStdString();
    for (const QString &name : others)
        EXPECT_TRUE(QFile::exists(dir.filePath(name))) << name.toStdString();
    EXPECT_EQ(store->getBool(QStringLiteral("flag")), true);
}

TEST(PreferencesStoreFiles, ManyKeysAndAwkwardTextsRoundTrip)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    // Mixes characters JSON has to escape (quote, backslash, newline, tab, control character 1)
    // with text beyond ASCII. The last symbol lies above U+FFFF, so QString holds it as two units
    // that must stay together. It serves as a key as well as a value.
    const QString awkward = QStringLiteral("quote\" back\\ nl\n tab\t ctl\x01 \u00e9 \U0001F331 </");
    {
        auto store = PreferencesStore::openFile(path);
        // Gathered in one batch, the 5002 sets are stored together instead of one after another.
        store->batch([&] {
            for (int i = 0; i < 5000; ++i)
                store->setInt(QStringLiteral("k%1").arg(i), i);
            store->setString(awkward, awkward);
            store->setStringList(QStringLiteral("list"), {awkward, QString()});
        });
    }
    auto store = PreferencesStore::openFile(path);
    // That is 5000 numbered keys, the awkward one and list.
    EXPECT_EQ(store->keys().size(), 5002);
    EXPECT_EQ(store->getInt(QStringLiteral("k4999")), 4999);
    EXPECT_EQ(store->getString(awkward), awkward);
    EXPECT_EQ(store->getStringList(QStringLiteral("list")), QStringList({awkward, QString()}));
}

// ---------------------------------------------------------------- the player's file at its limits

namespace {

// What has to stay the same in a file the store must not touch. The time is part of it because a
// rewrite with identical bytes would not show in the content.
struct FileState {
    QByteArray bytes;
    QFile::Permissions permissions;
    QDateTime modified;
    bool operator==(const FileState &) const = default;
};

// For a folder the bytes come out empty, so permissions and time carry the comparison; the time
// moves when an entry directly inside is added or removed.
FileState stateOf(const QString &path)
{
    const QFileInfo info(path);
    return {fileBytes(path), info.permissions(), info.lastModified()};
}

} // namespace

// A file up to the bound is read; one byte more and it is taken for damaged:
// moved aside unread, the player told through damagedCopy, a line logged.
TEST(PreferencesStoreFiles, AFileAboveTheSizeBoundIsMovedAsideUnread)
{
    for (const qint64 size : {PreferencesStore::kMaxFileBytes, PreferencesStore::kMaxFileBytes + 1}) {
        SCOPED_TRACE(size);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.json"));
        // {"flag":true,"pad":"xxx…"} of exactly `size` bytes.
        const QByteArray head("{\"flag\":true,\"pad\":\"");
        // The head is 20 bytes and the closing quote and brace are 2, so the padding is size - 22
        // letters: 8388586 for the bound of 8388608.
        const QByteArray bytes = head + QByteArray(size - head.size() - 2, 'x') + "\"}";
        ASSERT_EQ(bytes.size(), size);
        writeBytes(path, bytes);

        // Capturing starts before the store opens, because the message is logged during opening.
        LogCapture log;
        auto store = PreferencesStore::openFile(path);
        const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("prefs.json.corrupt-*")});
        if (size == PreferencesStore::kMaxFileBytes) {
            EXPECT_EQ(store->getBool(QStringLiteral("flag")), true);
            EXPECT_EQ(store->damagedCopy(), std::nullopt);
            EXPECT_TRUE(aside.isEmpty());
            EXPECT_TRUE(log.linesWith(QStringLiteral("preferences:")).isEmpty()) << log.lines.join('\n').toStdString();
            continue;
        }
        EXPECT_TRUE(store->keys().isEmpty());
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(store->damagedCopy(), dir.filePath(aside.first()));
        // Moved aside unread still means complete: the copy must hold the same bytes, so nothing
        // of the player's is lost.
        EXPECT_EQ(fileBytes(dir.filePath(aside.first())), bytes);
        const QStringList lines = log.linesWith(QStringLiteral("larger than 8388608 bytes"));
        ASSERT_EQ(lines.size(), 1) << log.lines.join('\n').toStdString();
        // The message names the copy, so it can be found from the log alone.
        EXPECT_TRUE(lines.first().contains(dir.filePath(aside.first())));
        // The store goes on with a fresh file.
        store->setBool(QStringLiteral("fresh"), true);
        EXPECT_EQ(PreferencesStore::openFile(path)->getBool(QStringLiteral("fresh")), true);
    }
}

// Numbers read as integers where they are whole; any value of a kind the
// store does not hold reads as absent but goes back into the file as it was.
TEST(PreferencesStoreFiles, NumbersAndValuesOfOtherKindsSurviveTheNextWrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    // Integers come in two forms here: a plain number, or an object whose int member is decimal
    // text, as in stored. The word twelve does not fit that form and counts as unknown. 7.0 is
    // whole and reads as 7, whereas 1.5 and 1e300 have no value as a 64-bit integer.
    writeBytes(path, R"({"count":42,"big":9007199254740993,"negative":-3,"whole":7.0,"stored":{"int":"12"},
        "fraction":1.5,"huge":1e300,"nothing":null,"object":{"b":1,"a":[1,"x",{"c":null}]},
        "mixed list":["a",1],"bad int":{"int":"twelve"},"text":"t"})");
    // Both versions go through the same parser, so the later comparison is about values and not
    // about spacing or the order of keys.
    const QJsonObject before = QJsonDocument::fromJson(fileBytes(path)).object();
    const QStringList unknown = {QStringLiteral("fraction"), QStringLiteral("huge"), QStringLiteral("nothing"),
                                 QStringLiteral("object"), QStringLiteral("mixed list"), QStringLiteral("bad int")};

    auto store = PreferencesStore::openFile(path);
    const struct {
        const char *key;
        qint64 value;
    } integers[] = {{"count", 42}, {"big", 9007199254740993LL}, {"negative", -3}, {"whole", 7}, {"stored", 12}};
    for (const auto &i : integers)
        EXPECT_EQ(store->getInt(QString::fromLatin1(i.key)), i.value) << i.key;
    for (const QString &key : unknown) {
        // The key is present although the getters find nothing of their kind, so contains alone
        // does not promise a readable value.
        EXPECT_TRUE(store->contains(key)) << key.toStdString();
        EXPECT_EQ(store->getInt(key), std::nullopt) << key.toStdString();
        EXPECT_EQ(store->getString(key), std::nullopt) << key.toStdString();
        EXPECT_EQ(store->getStringList(key), std::nullopt) << key.toStdString();
    }

    // Setting an unrelated key makes the store write its content out again, which is the moment
    // when values it cannot interpret would be lost.
    store->setBool(QStringLiteral("new"), true);
    const QJsonObject after = QJsonDocument::fromJson(fileBytes(path)).object();
    for (const QString &key : unknown)
        EXPECT_EQ(after.value(key), before.value(key)) << key.toStdString();
    EXPECT_EQ(after.value(QStringLiteral("text")), QJsonValue(QStringLiteral("t")));
    auto reopened = PreferencesStore::openFile(path);
    // What counts is that the integers read back the same, not how they are spelled: whole came in
    // as 7.0.
    for (const auto &i : integers)
        EXPECT_EQ(reopened->getInt(QString::fromLatin1(i.key)), i.value) << i.key;
    EXPECT_EQ(reopened->getBool(QStringLiteral("new")), true);

    // Written or removed by name, such a value goes like any other.
    reopened->setString(QStringLiteral("fraction"), QStringLiteral("now text"));
    reopened->remove(QStringLiteral("nothing"));
    const QJsonObject last = QJsonDocument::fromJson(fileBytes(path)).object();
    EXPECT_EQ(last.value(QStringLiteral("fraction")), QJsonValue(QStringLiteral("now text")));
    EXPECT_FALSE(last.contains(QStringLiteral("nothing")));
    EXPECT_EQ(last.value(QStringLiteral("object")), before.value(QStringLiteral("object")));
}

// A file that is there but cannot be read is left exactly as it was: the run
// goes on in memory, the store says why, and a line is logged at the default
// level. Root reads any file, so the permission case runs as nobody.
TEST(PreferencesStoreFiles, AFileThatCannotBeReadIsLeftAsItIs)
{
    RUN_AS_UNPRIVILEGED_USER();
    enum class Blocker { noPermission, folder };
    for (const Blocker blocker : {Blocker::noPermission, Blocker::folder}) {
        SCOPED_TRACE(int(blocker));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.json"));
        if (blocker == Blocker::folder) {
            ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("prefs.json")));
            // With something inside, replacing the folder or emptying it would be noticed at the
            // end.
            writeBytes(dir.filePath(QStringLiteral("prefs.json/inside")), "kept");
        } else {
            writeBytes(path, R"({"onboarding_complete":true,"score_history":["{\"score\":5}"]})");
            ASSERT_TRUE(QFile::setPermissions(path, QFile::Permissions()));
            // Stops the test if clearing the permissions had no effect, since the rest would then
            // be about an ordinary open.
            ASSERT_FALSE(QFile(path).open(QIODevice::ReadOnly)) << "this user can read a file of mode 0000";
        }
        // A leftover like this is cleared when a store opens normally. Here it has to stay, as the
        // final folder listing expects it.
        writeBytes(path + QStringLiteral(".partial"), "{\"half");
        const FileState before = stateOf(path);

        LogCapture log;
        auto store = PreferencesStore::openFile(path);
        ASSERT_TRUE(store->unopened());
        EXPECT_EQ(store->unopened()->path, path);
        const QString reason = blocker == Blocker::folder ? QStringLiteral("a folder is where the file should be")
                                                          : QStringLiteral("there is no permission to read the file");
        EXPECT_EQ(store->unopened()->reason, reason);
        // Unreadable is not the same as damaged: nothing was moved aside, so there is no copy to
        // report.
        EXPECT_EQ(store->damagedCopy(), std::nullopt);
        const QStringList lines = log.linesWith(reason);
        ASSERT_EQ(lines.size(), 1) << log.lines.join('\n').toStdString();
        EXPECT_TRUE(lines.first().contains(path));

        // The run works in memory and nothing reaches the folder.
        store->setBool(QStringLiteral("onboarding_complete"), false);
        store->keepInOwnFile(kCache);
        store->setString(kCache, QStringLiteral("release"));
        EXPECT_EQ(store->getBool(QStringLiteral("onboarding_complete")), false);
        EXPECT_EQ(store->getString(kCache), QStringLiteral("release"));
        // The store's end would write out anything still waiting, so the file is compared after
        // the store is gone.
        store.reset();
        EXPECT_EQ(stateOf(path), before);
        QStringList expected = {QStringLiteral("prefs.json"), QStringLiteral("prefs.json.partial")};
        // The complete listing, hidden entries included, would reveal an own file for the cache, a
        // copy set aside or any other stray.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), expected);
        if (blocker == Blocker::folder) {
            EXPECT_EQ(fileBytes(dir.filePath(QStringLiteral("prefs.json/inside"))), QByteArray("kept"));
        } else {
            ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
            // The answer is the original true, not the false set during the run, so that change
            // stayed in memory.
            EXPECT_EQ(PreferencesStore::openFile(path)->getBool(QStringLiteral("onboarding_complete")), true);
        }
    }
}

// A file that turns unreadable while the app runs fails a reload and leaves
// the values as they were.
TEST(PreferencesStoreFiles, AReloadOfAFileThatCannotBeReadChangesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    auto store = PreferencesStore::openFile(path);
    store->setString(QStringLiteral("k"), QStringLiteral("v"));
    // A folder under the file's name cannot be read as a file even by root, so this test needs no
    // unprivileged user.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("prefs.json")));
    EXPECT_THROW(store->reload(), PreferencesError);
    EXPECT_EQ(store->getString(QStringLiteral("k")), QStringLiteral("v"));
    // This field tells how the opening went. A reload that fails later throws instead and does not
    // set it.
    EXPECT_EQ(store->unopened(), std::nullopt);
}

// An own file above its bound is never read; removing its key deletes it.
TEST(PreferencesStoreOwnFiles, AnOwnFileAboveItsBoundIsNotReadButRemovable)
{
    // The file has 64 bytes in both passes and the bound is what moves: 64 still admits it, 63 is
    // one byte short.
    for (const qint64 bound : {qint64(64), qint64(63)}) {
        SCOPED_TRACE(bound);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.json"));
        auto store = PreferencesStore::openFile(path);
        const QByteArray head = "{\"release_cache\":\"";
        // The head is 18 bytes and the ending 2, which leaves 44 letters to reach 64.
        const QByteArray bytes = head + QByteArray(64 - head.size() - 2, 'r') + "\"}";
        ASSERT_EQ(bytes.size(), 64);
        writeBytes(store->ownFilePath(kCache), bytes);
        store->keepInOwnFile(kCache, bound);

        // The capture begins after the claim, so the line counted below comes from the read and
        // not from keepInOwnFile.
        LogCapture log;
        const std::optional<QString> value = store->getString(kCache);
        const QStringList lines = log.linesWith(QStringLiteral("was not read"));
        if (bound == 64) {
            EXPECT_EQ(value, QString(64 - head.size() - 2, QLatin1Char('r')));
            EXPECT_TRUE(lines.isEmpty());
        } else {
            EXPECT_EQ(value, std::nullopt);
            ASSERT_EQ(lines.size(), 1) << log.lines.join('\n').toStdString();
            EXPECT_TRUE(lines.first().contains(store->ownFilePath(kCache)));
            // An oversized own file stays where it is under its own name, unlike an oversized main
            // file, which is moved aside.
            EXPECT_TRUE(QFile::exists(store->ownFilePath(kCache)));
        }
        store->remove(kCache);
        EXPECT_FALSE(QFile::exists(store->ownFilePath(kCache)));
    }
}
