#include "services/storage/preferences_store.h"

#include "support/file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(PreferencesStore, FileFormKeepsEveryKindAcrossReopen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nested/prefs.json"));
    {
        auto store = PreferencesStore::openFile(path);
        store->setString(QStringLiteral("s"), QStringLiteral("tofu \u00e9"));
        store->setBool(QStringLiteral("b"), true);
        store->setInt(QStringLiteral("i"), 9007199254740993LL); // above 2^53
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
    EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("nested"))).permissions() & 0xF077,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(PreferencesStore, WrongKindReadsAsAbsent)
{
    auto store = PreferencesStore::inMemory();
    store->setInt(QStringLiteral("n"), 3);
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
    EXPECT_FALSE(reader->contains(QStringLiteral("k")));
    reader->reload();
    EXPECT_EQ(reader->getString(QStringLiteral("k")), QStringLiteral("v"));
}

TEST(PreferencesStore, CorruptFileIsKeptAsideAndReadsEmpty)
{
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
    const QString blocked = dir.filePath(QStringLiteral("blocker"));
    {
        QFile file(blocked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)); // a file where the folder should be
    }
    auto store = PreferencesStore::openFile(blocked + QStringLiteral("/prefs.json"));
    EXPECT_THROW(store->setString(QStringLiteral("k"), QStringLiteral("v")), PreferencesError);
    EXPECT_FALSE(store->contains(QStringLiteral("k")));

    auto memory = PreferencesStore::inMemory();
    memory->setString(QStringLiteral("k"), QStringLiteral("old"));
    memory->setFailWrites(true);
    EXPECT_THROW(memory->setString(QStringLiteral("k"), QStringLiteral("new")), PreferencesError);
    EXPECT_THROW(memory->remove(QStringLiteral("k")), PreferencesError);
    memory->setFailWrites(false);
    EXPECT_EQ(memory->getString(QStringLiteral("k")), QStringLiteral("old"));
    memory->setFailReads(true);
    EXPECT_THROW(memory->getString(QStringLiteral("k")), PreferencesError);
}

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

const QString kCache = QStringLiteral("release_cache");

} // namespace

TEST(PreferencesStoreBatch, WritesAreSeenInsideAndStoredTogetherAfter)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    auto store = PreferencesStore::openFile(path);
    store->setInt(QStringLiteral("n"), 1);
    const QByteArray before = fileBytes(path);
    QStringList changed;
    QObject::connect(store.get(), &PreferencesStore::changed, [&](const QString &key) { changed << key; });
    int notices = 0;

    store->batch([&] {
        store->setInt(QStringLiteral("n"), *store->getInt(QStringLiteral("n")) + 1);
        store->setString(QStringLiteral("s"), QStringLiteral("x"));
        store->remove(QStringLiteral("never there"));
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
    enum class Failure { bodyThrows, fileCannotBeWritten, fileFullHalfWay };
    for (const Failure failure : {Failure::bodyThrows, Failure::fileCannotBeWritten, Failure::fileFullHalfWay}) {
        SCOPED_TRACE(int(failure));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.json"));
        auto store = PreferencesStore::openFile(path);
        store->setString(QStringLiteral("kept"), QStringLiteral("old"));
        store->setString(QStringLiteral("gone"), QStringLiteral("old"));
        const QByteArray before = fileBytes(path);
        if (failure == Failure::fileCannotBeWritten) // the partial file's name is taken by a folder
            ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("prefs.json.partial")));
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
            FileSizeLimit limit(before.size() + 100);
            EXPECT_THROW(store->batch(body), PreferencesError);
        } else if (failure == Failure::bodyThrows) {
            EXPECT_THROW(store->batch(body), std::runtime_error);
        } else {
            EXPECT_THROW(store->batch(body), PreferencesError);
        }

        EXPECT_EQ(store->getString(QStringLiteral("kept")), QStringLiteral("old"));
        EXPECT_EQ(store->getString(QStringLiteral("gone")), QStringLiteral("old"));
        EXPECT_FALSE(store->contains(QStringLiteral("new")));
        EXPECT_EQ(fileBytes(path), before);
        EXPECT_TRUE(changed.isEmpty());
        EXPECT_FALSE(noticed);
        if (failure == Failure::fileFullHalfWay)
            EXPECT_FALSE(QFile::exists(path + QStringLiteral(".partial")));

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
    store->setInt(QStringLiteral("inner failed"), 0);
    store->batch([&] {
        store->setInt(QStringLiteral("outer"), 1);
        store->batch([&] { store->setInt(QStringLiteral("inner"), 2); });
        EXPECT_FALSE(PreferencesStore::openFile(path)->contains(QStringLiteral("inner"))); // held for the outer one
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
    EXPECT_TRUE(memory->keys().isEmpty());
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
    const QByteArray ownBytes = fileBytes(own);

    EXPECT_FALSE(fileBytes(path).contains("rrrr")); // a flag write never carries the cache
    EXPECT_LT(fileBytes(path).size(), 100);
    store->setBool(QStringLiteral("flag"), false);
    EXPECT_EQ(fileBytes(own), ownBytes);
    EXPECT_EQ(QFileInfo(own).permissions() & 0x0FFF, QFile::ReadUser | QFile::WriteUser); // 0600
    EXPECT_TRUE(store->keys().contains(kCache));

    auto reopened = PreferencesStore::openFile(path);
    reopened->keepInOwnFile(kCache);
    EXPECT_EQ(reopened->getString(kCache), big);
    reopened->remove(kCache);
    EXPECT_FALSE(QFile::exists(own));
    EXPECT_FALSE(reopened->contains(kCache));
}

TEST(PreferencesStoreOwnFiles, AMissingOrDamagedOwnFileReadsAsAbsent)
{
    struct Case {
        const char *name;
        std::optional<QByteArray> bytes; // none: no file
    };
    for (const Case &c : {Case{"missing", std::nullopt}, Case{"cut short", QByteArray("{\"release_cache\":\"abc")},
                          Case{"wrong kind", QByteArray("{\"release_cache\":[1,2]}")},
                          Case{"other key", QByteArray("{\"other\":\"abc\"}")}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.json"));
        auto store = PreferencesStore::openFile(path);
        store->setBool(QStringLiteral("flag"), true);
        if (c.bytes)
            writeBytes(store->ownFilePath(kCache), *c.bytes);
        store->keepInOwnFile(kCache);
        EXPECT_FALSE(store->contains(kCache));
        EXPECT_EQ(store->getString(kCache), std::nullopt);
        EXPECT_EQ(store->keys(), QStringList{QStringLiteral("flag")});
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
        writeBytes(path, "{\"flag\":true,\"release_cache\":\"inside\"}");
        auto store = PreferencesStore::openFile(path);
        if (ownFileToo) // a move cut short after the own file was written
            writeBytes(store->ownFilePath(kCache), "{\"release_cache\":\"own\"}");
        EXPECT_EQ(store->getString(kCache), QStringLiteral("inside")); // before anyone claims it
        store->keepInOwnFile(kCache);

        const QString expected = ownFileToo ? QStringLiteral("own") : QStringLiteral("inside");
        EXPECT_EQ(store->getString(kCache), expected);
        EXPECT_FALSE(fileBytes(path).contains("release_cache"));
        auto reopened = PreferencesStore::openFile(path);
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
    const QString awkward = QStringLiteral("quote\" back\\ nl\n tab\t ctl\x01 \u00e9 \U0001F331 </");
    {
        auto store = PreferencesStore::openFile(path);
        store->batch([&] {
            for (int i = 0; i < 5000; ++i)
                store->setInt(QStringLiteral("k%1").arg(i), i);
            store->setString(awkward, awkward);
            store->setStringList(QStringLiteral("list"), {awkward, QString()});
        });
    }
    auto store = PreferencesStore::openFile(path);
    EXPECT_EQ(store->keys().size(), 5002);
    EXPECT_EQ(store->getInt(QStringLiteral("k4999")), 4999);
    EXPECT_EQ(store->getString(awkward), awkward);
    EXPECT_EQ(store->getStringList(QStringLiteral("list")), QStringList({awkward, QString()}));
}
