#pragma once

#include "utils/app_error.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <stdexcept>

class PreferencesError : public AppError {
public:
    explicit PreferencesError(const QString &what) : AppError(what) {}
};

// The key-value preferences store: strings, booleans, integers and string
// lists. The file form keeps one JSON file, rewritten atomically with mode
// 0600 on every change; the memory form serves tests and can be told to fail.
// Writes throw PreferencesError when they could not be stored, and then
// change nothing.
class PreferencesStore : public QObject {
    Q_OBJECT
public:
    static std::shared_ptr<PreferencesStore> openFile(const QString &path);
    static std::shared_ptr<PreferencesStore> inMemory();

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

    // Reads the backing file again (the memory form keeps what it has).
    void reload();

    // Memory form only: make the next reads or writes fail.
    void setFailReads(bool fail) { m_failReads = fail; }
    void setFailWrites(bool fail) { m_failWrites = fail; }

    QString path() const { return m_path; }

signals:
    void changed(const QString &key);

private:
    explicit PreferencesStore(QString path);
    void checkReadable() const;
    void write(const QString &key, std::optional<QVariant> value);
    void persist(const QHash<QString, QVariant> &values) const;
    void loadFromFile();

    QString m_path; // empty for the memory form
    QHash<QString, QVariant> m_values;
    bool m_failReads = false;
    bool m_failWrites = false;
};
