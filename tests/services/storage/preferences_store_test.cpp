#include "services/storage/preferences_store.h"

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
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"k\": \"half");
    }
    auto store = PreferencesStore::openFile(path);
    EXPECT_TRUE(store->keys().isEmpty());
    const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("prefs.json.corrupt-*")});
    ASSERT_EQ(aside.size(), 1);
    store->setBool(QStringLiteral("fresh"), true);
    EXPECT_EQ(PreferencesStore::openFile(path)->getBool(QStringLiteral("fresh")), true);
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
