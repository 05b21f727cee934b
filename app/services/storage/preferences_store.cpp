#include "services/storage/preferences_store.h"

#include "utils/log.h"
#include "utils/private_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

PreferencesStore::PreferencesStore(QString path) : m_path(std::move(path)) {}

std::shared_ptr<PreferencesStore> PreferencesStore::openFile(const QString &path)
{
    std::shared_ptr<PreferencesStore> store(new PreferencesStore(path));
    store->loadFromFile();
    return store;
}

std::shared_ptr<PreferencesStore> PreferencesStore::inMemory()
{
    return std::shared_ptr<PreferencesStore>(new PreferencesStore(QString()));
}

QString PreferencesStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/preferences.json");
}

void PreferencesStore::checkReadable() const
{
    if (m_failReads)
        throw PreferencesError(QStringLiteral("The preferences could not be read."));
}

std::optional<QString> PreferencesStore::getString(const QString &key) const
{
    checkReadable();
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd() || it->typeId() != QMetaType::QString)
        return std::nullopt;
    return it->toString();
}

std::optional<bool> PreferencesStore::getBool(const QString &key) const
{
    checkReadable();
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd() || it->typeId() != QMetaType::Bool)
        return std::nullopt;
    return it->toBool();
}

std::optional<qint64> PreferencesStore::getInt(const QString &key) const
{
    checkReadable();
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd() || it->typeId() != QMetaType::LongLong)
        return std::nullopt;
    return it->toLongLong();
}

std::optional<QStringList> PreferencesStore::getStringList(const QString &key) const
{
    checkReadable();
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd() || it->typeId() != QMetaType::QStringList)
        return std::nullopt;
    return it->toStringList();
}

bool PreferencesStore::contains(const QString &key) const
{
    checkReadable();
    return m_values.contains(key);
}

QStringList PreferencesStore::keys() const
{
    checkReadable();
    return m_values.keys();
}

void PreferencesStore::setString(const QString &key, const QString &value)
{
    write(key, QVariant(value));
}

void PreferencesStore::setBool(const QString &key, bool value)
{
    write(key, QVariant(value));
}

void PreferencesStore::setInt(const QString &key, qint64 value)
{
    write(key, QVariant(qlonglong(value)));
}

void PreferencesStore::setStringList(const QString &key, const QStringList &value)
{
    write(key, QVariant(value));
}

void PreferencesStore::remove(const QString &key)
{
    write(key, std::nullopt);
}

void PreferencesStore::write(const QString &key, std::optional<QVariant> value)
{
    if (m_failWrites)
        throw PreferencesError(QStringLiteral("The preferences could not be saved."));
    QHash<QString, QVariant> next = m_values;
    if (value)
        next.insert(key, *value);
    else if (!next.remove(key))
        return;
    if (!m_path.isEmpty())
        persist(next); // throws before the change is visible
    m_values = std::move(next);
    emit changed(key);
}

void PreferencesStore::persist(const QHash<QString, QVariant> &values) const
{
    QJsonObject root;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const QVariant &v = it.value();
        switch (v.typeId()) {
        case QMetaType::QString:
            root.insert(it.key(), v.toString());
            break;
        case QMetaType::Bool:
            root.insert(it.key(), v.toBool());
            break;
        case QMetaType::LongLong:
            // Stored as text: a JSON double would lose integers above 2^53.
            root.insert(it.key(), QJsonObject{{QStringLiteral("int"), QString::number(v.toLongLong())}});
            break;
        case QMetaType::QStringList:
            root.insert(it.key(), QJsonArray::fromStringList(v.toStringList()));
            break;
        default:
            break;
        }
    }
    const QFileInfo info(m_path);
    if (!makePrivateFolder(info.absolutePath()))
        throw PreferencesError(QStringLiteral("The preferences folder could not be created."));
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        throw PreferencesError(QStringLiteral("The preferences could not be saved: %1").arg(file.errorString()));
    file.setPermissions(kPrivateFileMode);
    file.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
    if (!file.commit())
        throw PreferencesError(QStringLiteral("The preferences could not be saved: %1").arg(file.errorString()));
}

void PreferencesStore::loadFromFile()
{
    m_values.clear();
    QFile file(m_path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw PreferencesError(QStringLiteral("The preferences could not be read: %1").arg(file.errorString()));
    const QByteArray bytes = file.readAll();
    file.close();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        // Keep the damaged file for inspection and start empty rather than fail.
        const QString aside = m_path + QStringLiteral(".corrupt-")
            + QString::number(QDateTime::currentMSecsSinceEpoch());
        QFile::rename(m_path, aside);
        qCDebug(lcStorage).noquote() << "preferences: unreadable file moved to" << aside;
        return;
    }
    const QJsonObject root = doc.object();
    for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
        const QJsonValue v = it.value();
        if (v.isString()) {
            m_values.insert(it.key(), v.toString());
        } else if (v.isBool()) {
            m_values.insert(it.key(), v.toBool());
        } else if (v.isObject() && v.toObject().value(QStringLiteral("int")).isString()) {
            bool ok = false;
            const qlonglong n = v.toObject().value(QStringLiteral("int")).toString().toLongLong(&ok);
            if (ok)
                m_values.insert(it.key(), QVariant(n));
        } else if (v.isArray()) {
            QStringList list;
            bool allStrings = true;
            for (const QJsonValue &item : v.toArray()) {
                allStrings = allStrings && item.isString();
                list << item.toString();
            }
            if (allStrings)
                m_values.insert(it.key(), QVariant(list));
        }
    }
}

void PreferencesStore::reload()
{
    checkReadable();
    if (!m_path.isEmpty())
        loadFromFile();
}
