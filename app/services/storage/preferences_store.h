#pragma once

#include "utils/app_error.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class PreferencesError : public AppError {
public:
    explicit PreferencesError(const QString &what) : AppError(what) {}
};

// The key-value preferences store: strings, booleans, integers and string
// lists. The file form keeps one JSON file, replaced atomically with mode
// 0600 on every change; the memory form serves tests and can be told to fail.
// Writes throw PreferencesError when they could not be stored, and then
// change nothing. A key of the file whose value is of no kind the store
// holds reads as absent (of the wrong kind) and is written back as it was.
//
// Values that can reach megabytes (release caches) are kept each in a file
// of its own beside the preferences file, under the same key, so that
// writing a flag never rewrites them. Their owners name those keys with
// keepInOwnFile().
class PreferencesStore : public QObject {
    Q_OBJECT
public:
    // A file that is there but cannot be read (no permission, a folder in
    // its place) is left as it is: the store then keeps this run's values in
    // memory only, and says why in unopened().
    static std::shared_ptr<PreferencesStore> openFile(const QString &path);
    static std::shared_ptr<PreferencesStore> inMemory();
    ~PreferencesStore() override;

    // The app's file, in its data folder.
    static QString defaultPath();

    std::optional<QString> getString(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    std::optional<QStringList> getStringList(const QString &key) const;
    bool contains(const QString &key) const;
    QStringList keys() const;

    void setString(const QString &key, const QString &value);
    void setBool(const QString &key, bool value);
    void setInt(const QString &key, qint64 value);
    void setStringList(const QString &key, const QStringList &value);
    void remove(const QString &key);

    // Runs `body` with its writes held back: reads inside it see them, and
    // they are stored together when it returns, in one write of the file, so
    // the file holds all of them or none. The body is synchronous, so no
    // other work on the event loop runs between its writes. A batch opened
    // inside a batch joins it. When the body throws or the store fails, the
    // batch's keys get back their values from before it and the error is
    // thrown on; `changed` fires for each key only once the batch is stored.
    void batch(const std::function<void()> &body);
    // A batch whose write waits for storeHeld(): reads see its values at
    // once, and any write before then stores them with its own, as do
    // reload() and the store's end. Only for values whose loss in a crash
    // before then costs nothing (the marks a start leaves), so that a start
    // writes no file before its first frame. Inside a batch it joins that
    // batch; `changed` fires for its keys once they are stored.
    void batchHeld(const std::function<void()> &body);
    // Stores what batchHeld() left waiting (nothing inside a batch). A
    // failure prints one debug line and gives those keys back their values
    // from before.
    void storeHeld();
    bool holdsWrites() const { return m_held.has_value(); }

    // Runs `notify` once the writes made so far are stored: at once outside a
    // batch, after the outermost batch is stored inside one, never when that
    // fails, and not after `context` is gone.
    void whenStored(QObject *context, std::function<void()> notify);

    // Keeps the value of `key` in a file of its own beside the preferences
    // file, written atomically with mode 0600; the key reads and writes as
    // any other. A missing or unreadable own file reads as absent. A value of
    // that key still inside the preferences file moves to its own file now.
    // With `maxBytes`, an own file larger than that is not read (it reads as
    // absent); removing the key still deletes it.
    void keepInOwnFile(const QString &key, std::optional<qint64> maxBytes = std::nullopt);
    // Where the value of such a key is kept (file form).
    QString ownFilePath(const QString &key) const;

    // Reads the backing files again (the memory form keeps what it has).
    // Throws PreferencesError, changing nothing, when the file is there but
    // cannot be read.
    void reload();

    // Memory form only: make the next reads or writes fail.
    void setFailReads(bool fail) { m_failReads = fail; }
    void setFailWrites(bool fail) { m_failWrites = fail; }

    QString path() const { return m_path; }
    // Where a preferences file that could not be read was moved when the
    // store opened it (the store then started empty); none otherwise.
    std::optional<QString> damagedCopy() const { return m_damagedCopy; }

    // A preferences file that was there at start but could not be read, and
    // why, in words for the player. The store kept that run in memory and
    // never touched the file.
    struct Unopened {
        QString path;
        QString reason;
    };
    std::optional<Unopened> unopened() const { return m_unopened; }

    // A preferences file larger than this is taken for damaged and moved
    // aside unread. A player's own file stays far below it: its largest
    // value, the forum's local drafts, is bounded at 512 KB.
    static constexpr qint64 kMaxFileBytes = 8 * 1024 * 1024;

    // Added to a file's name while it is being written; a leftover of an
    // interrupted write is removed when the store next opens that file.
    static constexpr const char *kPartialSuffix = ".partial";

signals:
    void changed(const QString &key);

private:
    // The writes of one open batch.
    struct Frame {
        QHash<QString, std::optional<QVariant>> before; // each key's value before the batch
        QStringList order;                               // keys in the order first written
        std::vector<std::pair<QPointer<QObject>, std::function<void()>>> notices;
    };

    explicit PreferencesStore(QString path);
    void checkReadable() const;
    const QVariant *find(const QString &key) const;
    std::optional<QVariant> current(const QString &key) const;
    void apply(const QString &key, const std::optional<QVariant> &value);
    void write(const QString &key, std::optional<QVariant> value);
    void rollBack(const Frame &frame);
    static void join(Frame &outer, Frame &&inner);
    void announce(const Frame &frame);
    void store(const Frame &frame);
    void writeOwnFile(const QString &key, const std::optional<QVariant> &value) const;
    std::optional<QVariant> readOwnFile(const QString &key) const;
    void persist() const;
    // The file's values; none when there is no file. A damaged file is moved
    // aside first. Throws Unreadable when the file cannot be read or moved.
    std::optional<QHash<QString, QVariant>> readFile();
    void moveAside(const QString &why);
    void moveToOwnFile(const QString &key);

    QString m_path; // empty for the memory form
    std::optional<QString> m_damagedCopy;
    std::optional<Unopened> m_unopened;
    QHash<QString, qint64> m_ownFileBounds;
    QHash<QString, QVariant> m_values;               // what the preferences file holds
    QSet<QString> m_ownFileKeys;
    mutable QHash<QString, QVariant> m_ownValues;    // own-file values read so far
    mutable QSet<QString> m_unread;                  // own-file keys not read yet
    std::vector<Frame> m_frames;                     // open batches, innermost last
    std::optional<Frame> m_held;                     // stored batches not written yet
    bool m_failReads = false;
    bool m_failWrites = false;
};
