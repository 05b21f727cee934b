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
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

QString savedError(const QString &why)
{
    return QStringLiteral("The preferences could not be saved: %1").arg(why);
}

// JSON text of a string, written in one pass over its UTF-8 bytes.
void appendJsonString(QByteArray &out, const QString &text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    const char *run = utf8.constData();
    const char *const end = run + utf8.size();
    out += '"';
    for (const char *p = run; p != end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(run, p - run);
        run = p + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
            break;
        }
    }
    out.append(run, end - run);
    out += '"';
}

bool isStorable(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::QStringList:
    case QMetaType::QJsonValue:
        return true;
    default:
        return false;
    }
}

// A value of a kind the store does not hold, as it was read.
QByteArray jsonTextOf(const QJsonValue &value)
{
    // QJsonDocument writes only objects and arrays: a scalar goes inside one.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

void appendJsonValue(QByteArray &out, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        appendJsonString(out, value.toString());
        break;
    case QMetaType::Bool:
        out += value.toBool() ? "true" : "false";
        break;
    case QMetaType::LongLong:
        // Stored as text: a JSON double would lose integers above 2^53.
        out += "{\"int\":\"";
        out += QByteArray::number(value.toLongLong());
        out += "\"}";
        break;
    case QMetaType::QStringList: {
        out += '[';
        bool first = true;
        for (const QString &item : value.toStringList()) {
            if (!first)
                out += ',';
            first = false;
            appendJsonString(out, item);
        }
        out += ']';
        break;
    }
    case QMetaType::QJsonValue:
        out += jsonTextOf(value.value<QJsonValue>());
        break;
    default:
        break;
    }
}

// One JSON object of the values, in time linear in their size.
QByteArray encodeValues(const QHash<QString, QVariant> &values)
{
    QByteArray out;
    out += '{';
    bool first = true;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (!isStorable(it.value()))
            continue;
        if (!first)
            out += ',';
        first = false;
        appendJsonString(out, it.key());
        out += ':';
        appendJsonValue(out, it.value());
    }
    out += '}';
    return out;
}

// The value as one of the store's kinds; none when it is of no such kind.
std::optional<QVariant> decodeValue(const QJsonValue &v)
{
    if (v.isString())
        return QVariant(v.toString());
    if (v.isBool())
        return QVariant(v.toBool());
    if (v.isDouble()) {
        // A whole number in range reads the same whatever the fallback.
        const qint64 n = v.toInteger(0);
        if (n == v.toInteger(1))
            return QVariant(qlonglong(n));
        return std::nullopt;
    }
    if (v.isObject() && v.toObject().value(QStringLiteral("int")).isString()) {
        bool ok = false;
        const qlonglong n = v.toObject().value(QStringLiteral("int")).toString().toLongLong(&ok);
        if (ok)
            return QVariant(n);
        return std::nullopt;
    }
    if (v.isArray()) {
        QStringList list;
        for (const QJsonValue &item : v.toArray()) {
            if (!item.isString())
                return std::nullopt;
            list << item.toString();
        }
        return QVariant(list);
    }
    return std::nullopt;
}

// Replaces `target` with `bytes`: they go to a file of a fixed name beside it
// first, which is synced and then renamed over the target, so the target
// holds the old bytes or the new ones, and a leftover has a name we know.
void writeAtomically(const QString &target, const QByteArray &bytes)
{
    if (!makePrivateFolder(QFileInfo(target).absolutePath()))
        throw PreferencesError(QStringLiteral("The preferences folder could not be created."));
    const QString partial = target + QLatin1String(PreferencesStore::kPartialSuffix);
    QFile file(partial);
    const auto fail = [&](const QString &why) {
        file.close();
        QFile::remove(partial);
        throw PreferencesError(savedError(why));
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(file.errorString());
    file.setPermissions(kPrivateFileMode);
    if (file.write(bytes) != bytes.size() || !file.flush())
        fail(file.errorString());
    if (::fsync(file.handle()) != 0)
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    file.close();
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0)
        fail(QString::fromLocal8Bit(std::strerror(errno)));
}

// A value of the preferences file: one of the store's kinds, or else the JSON
// value itself, kept to be written back as it was.
QVariant valueOf(const QJsonValue &v)
{
    if (std::optional<QVariant> known = decodeValue(v))
        return std::move(*known);
    return QVariant::fromValue(v);
}

// The preferences file is there but cannot be read, or a damaged one could
// not be moved aside; `reason` is in words for the player.
struct Unreadable {
    QString reason;
};

} // namespace

PreferencesStore::PreferencesStore(QString path) : m_path(std::move(path)) {}

PreferencesStore::~PreferencesStore()
{
    // A normal quit keeps what was held; no one is told any more.
    blockSignals(true);
    try {
        storeHeld();
    } catch (...) {
        qCDebug(lcStorage) << "preferences: held writes could not be stored at the end";
    }
}

std::shared_ptr<PreferencesStore> PreferencesStore::openFile(const QString &path)
{
    std::shared_ptr<PreferencesStore> store(new PreferencesStore(path));
    try {
        if (auto values = store->readFile())
            store->m_values = std::move(*values);
    } catch (const Unreadable &e) {
        // Nothing of this run may reach the file: the player's progress may
        // still be in it.
        qCWarning(lcStorage).noquote() << "preferences:" << path << "cannot be used:" << e.reason
                                       << "- this run keeps its progress in memory only and leaves the file as it is";
        store->m_unopened = Unopened{path, e.reason};
        store->m_path.clear();
        return store;
    }
    QFile::remove(path + QLatin1String(kPartialSuffix)); // a write cut short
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

const QVariant *PreferencesStore::find(const QString &key) const
{
    if (m_ownFileKeys.contains(key)) {
        if (m_unread.remove(key)) {
            if (std::optional<QVariant> value = readOwnFile(key))
                m_ownValues.insert(key, *value);
        }
        const auto it = m_ownValues.constFind(key);
        return it == m_ownValues.constEnd() ? nullptr : &*it;
    }
    const auto it = m_values.constFind(key);
    return it == m_values.constEnd() ? nullptr : &*it;
}

std::optional<QVariant> PreferencesStore::current(const QString &key) const
{
    const QVariant *value = find(key);
    return value ? std::optional<QVariant>(*value) : std::nullopt;
}

std::optional<QString> PreferencesStore::getString(const QString &key) const
{
    checkReadable();
    const QVariant *v = find(key);
    if (!v || v->typeId() != QMetaType::QString)
        return std::nullopt;
    return v->toString();
}

std::optional<bool> PreferencesStore::getBool(const QString &key) const
{
    checkReadable();
    const QVariant *v = find(key);
    if (!v || v->typeId() != QMetaType::Bool)
        return std::nullopt;
    return v->toBool();
}

std::optional<qint64> PreferencesStore::getInt(const QString &key) const
{
    checkReadable();
    const QVariant *v = find(key);
    if (!v || v->typeId() != QMetaType::LongLong)
        return std::nullopt;
    return v->toLongLong();
}

std::optional<QStringList> PreferencesStore::getStringList(const QString &key) const
{
    checkReadable();
    const QVariant *v = find(key);
    if (!v || v->typeId() != QMetaType::QStringList)
        return std::nullopt;
    return v->toStringList();
}

bool PreferencesStore::contains(const QString &key) const
{
    checkReadable();
    return find(key) != nullptr;
}

QStringList PreferencesStore::keys() const
{
    checkReadable();
    QStringList all = m_values.keys();
    for (const QString &key : m_ownFileKeys) {
        if (find(key))
            all.append(key);
    }
    return all;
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

void PreferencesStore::apply(const QString &key, const std::optional<QVariant> &value)
{
    QHash<QString, QVariant> &values = m_ownFileKeys.contains(key) ? m_ownValues : m_values;
    if (value)
        values.insert(key, *value);
    else
        values.remove(key);
}

void PreferencesStore::write(const QString &key, std::optional<QVariant> value)
{
    // A single write is a batch of one.
    batch([&] {
        Frame &frame = m_frames.back();
        if (!frame.before.contains(key)) {
            frame.before.insert(key, current(key));
            frame.order.append(key);
        }
        apply(key, value);
    });
}

namespace {

// Runs `body` in a frame of its own on `frames` and hands the frame back, or
// rolls it back and rethrows.
template <typename Frames, typename RollBack>
auto framed(Frames &frames, const std::function<void()> &body, RollBack rollBack)
{
    frames.emplace_back();
    try {
        body();
    } catch (...) {
        const auto frame = std::move(frames.back());
        frames.pop_back();
        rollBack(frame);
        throw;
    }
    auto frame = std::move(frames.back());
    frames.pop_back();
    return frame;
}

} // namespace

void PreferencesStore::batch(const std::function<void()> &body)
{
    Frame frame = framed(m_frames, body, [this](const Frame &undone) { rollBack(undone); });

    if (!m_frames.empty()) {
        join(m_frames.back(), std::move(frame));
        return;
    }

    // Held writes go with this one; should it fail, they stay held.
    Frame written;
    if (m_held)
        written = *m_held;
    const bool carriesHeld = m_held.has_value();
    join(written, Frame(frame));
    try {
        store(written);
    } catch (...) {
        rollBack(frame);
        throw;
    }
    if (carriesHeld)
        m_held.reset();
    announce(written);
}

// The outer batch keeps the oldest value of each key.
void PreferencesStore::join(Frame &outer, Frame &&inner)
{
    for (const QString &key : std::as_const(inner.order)) {
        if (!outer.before.contains(key)) {
            outer.before.insert(key, inner.before.value(key));
            outer.order.append(key);
        }
    }
    for (auto &notice : inner.notices)
        outer.notices.push_back(std::move(notice));
}

void PreferencesStore::announce(const Frame &frame)
{
    for (const QString &key : std::as_const(frame.order)) {
        // Removing a key that was never there changed nothing.
        if (frame.before.value(key) || find(key))
            emit changed(key);
    }
    for (const auto &[context, notify] : frame.notices) {
        if (context)
            notify();
    }
}

void PreferencesStore::batchHeld(const std::function<void()> &body)
{
    if (!m_frames.empty()) {
        batch(body);
        return;
    }
    Frame frame = framed(m_frames, body, [this](const Frame &undone) { rollBack(undone); });
    if (!m_held)
        m_held.emplace();
    join(*m_held, std::move(frame));
}

void PreferencesStore::storeHeld()
{
    if (!m_held || !m_frames.empty())
        return;
    const Frame held = std::move(*m_held);
    m_held.reset();
    try {
        store(held);
    } catch (const PreferencesError &e) {
        rollBack(held);
        qCDebug(lcStorage).noquote() << "preferences: held writes could not be stored:" << e.userMessage();
        return;
    }
    announce(held);
}

void PreferencesStore::whenStored(QObject *context, std::function<void()> notify)
{
    if (m_frames.empty()) {
        notify();
        return;
    }
    m_frames.back().notices.emplace_back(QPointer<QObject>(context), std::move(notify));
}

void PreferencesStore::rollBack(const Frame &frame)
{
    for (const QString &key : frame.order)
        apply(key, frame.before.value(key));
}

void PreferencesStore::store(const Frame &frame)
{
    if (m_failWrites)
        throw PreferencesError(QStringLiteral("The preferences could not be saved."));
    if (m_path.isEmpty())
        return;
    bool touchesFile = false;
    QStringList ownWritten;
    try {
        for (const QString &key : frame.order) {
            const std::optional<QVariant> before = frame.before.value(key);
            const QVariant *now = find(key);
            // An own file that read as absent (damaged, too large) still goes.
            const bool ownFileLeft = !before && m_ownFileKeys.contains(key) && QFile::exists(ownFilePath(key));
            if (!before && !now && !ownFileLeft)
                continue;
            if (!m_ownFileKeys.contains(key)) {
                touchesFile = true;
                continue;
            }
            writeOwnFile(key, now ? std::optional<QVariant>(*now) : std::nullopt);
            ownWritten.append(key);
        }
        if (touchesFile)
            persist();
    } catch (...) {
        // Own files written before the failure get their old values back.
        for (const QString &key : std::as_const(ownWritten)) {
            try {
                writeOwnFile(key, frame.before.value(key));
            } catch (const PreferencesError &e) {
                qCDebug(lcStorage).noquote() << "preferences: could not restore" << key << e.userMessage();
            }
        }
        throw;
    }
}

QString PreferencesStore::ownFilePath(const QString &key) const
{
    const QFileInfo info(m_path);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.')
        + QString::fromLatin1(QUrl::toPercentEncoding(key)) + QStringLiteral(".json");
}

void PreferencesStore::writeOwnFile(const QString &key, const std::optional<QVariant> &value) const
{
    const QString path = ownFilePath(key);
    if (!value) {
        if (!QFile::remove(path) && QFile::exists(path))
            throw PreferencesError(savedError(QStringLiteral("%1 could not be removed").arg(path)));
        return;
    }
    writeAtomically(path, encodeValues({{key, *value}}));
}

std::optional<QVariant> PreferencesStore::readOwnFile(const QString &key) const
{
    QFile file(ownFilePath(key));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (const auto bound = m_ownFileBounds.constFind(key); bound != m_ownFileBounds.constEnd() && file.size() > *bound) {
        qCInfo(lcStorage).noquote() << "preferences: value file" << file.fileName() << "is larger than" << *bound
                                    << "bytes and was not read";
        return std::nullopt;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    std::optional<QVariant> value;
    if (doc.isObject())
        value = decodeValue(doc.object().value(key));
    if (!value)
        qCDebug(lcStorage).noquote() << "preferences: unreadable value file" << file.fileName();
    return value;
}

void PreferencesStore::persist() const
{
    writeAtomically(m_path, encodeValues(m_values));
}

std::optional<QHash<QString, QVariant>> PreferencesStore::readFile()
{
    const QFileInfo info(m_path);
    if (!info.exists())
        return std::nullopt;
    if (info.isDir())
        throw Unreadable{QStringLiteral("a folder is where the file should be")};
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (!info.isReadable())
            throw Unreadable{QStringLiteral("there is no permission to read the file")};
        throw Unreadable{QStringLiteral("the file could not be opened (%1)").arg(file.errorString())};
    }
    if (file.size() > kMaxFileBytes) {
        file.close();
        moveAside(QStringLiteral("it is larger than %1 bytes").arg(kMaxFileBytes));
        return QHash<QString, QVariant>();
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Unreadable{QStringLiteral("the file could not be read (%1)").arg(file.errorString())};
    file.close();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        moveAside(error.error != QJsonParseError::NoError ? error.errorString()
                                                          : QStringLiteral("it is not a JSON object"));
        return QHash<QString, QVariant>();
    }
    const QJsonObject root = doc.object();
    QHash<QString, QVariant> values;
    values.reserve(root.size());
    for (auto it = root.constBegin(); it != root.constEnd(); ++it)
        values.insert(it.key(), valueOf(it.value()));
    return values;
}

// Keeps a damaged file for inspection so that the store can start empty; one
// that cannot be moved must not be written over, so it counts as unreadable.
void PreferencesStore::moveAside(const QString &why)
{
    const QString aside = m_path + QStringLiteral(".corrupt-") + QString::number(QDateTime::currentMSecsSinceEpoch());
    if (!QFile::rename(m_path, aside)) {
        qCWarning(lcStorage).noquote() << "preferences: damaged file" << m_path << "(" + why + ")"
                                       << "could not be moved to" << aside;
        throw Unreadable{QStringLiteral("the file is damaged and could not be moved aside")};
    }
    m_damagedCopy = aside;
    qCWarning(lcStorage).noquote() << "preferences: damaged file (" + why + ") moved to" << aside;
}

void PreferencesStore::keepInOwnFile(const QString &key, std::optional<qint64> maxBytes)
{
    if (maxBytes)
        m_ownFileBounds.insert(key, *maxBytes);
    if (m_ownFileKeys.contains(key))
        return;
    Q_ASSERT(m_frames.empty());
    m_ownFileKeys.insert(key);
    if (m_path.isEmpty()) {
        if (m_values.contains(key))
            m_ownValues.insert(key, m_values.take(key));
        return;
    }
    QFile::remove(ownFilePath(key) + QLatin1String(kPartialSuffix)); // a write cut short
    m_unread.insert(key);
    if (m_values.contains(key))
        moveToOwnFile(key);
}

// A value stored inside the preferences file by an earlier version moves to
// its own file. Should both exist (the move was cut short), the own file is
// the newer one.
void PreferencesStore::moveToOwnFile(const QString &key)
{
    const QVariant inside = m_values.take(key);
    m_unread.remove(key);
    if (std::optional<QVariant> own = readOwnFile(key)) {
        m_ownValues.insert(key, *own);
    } else {
        try {
            writeOwnFile(key, inside);
        } catch (const PreferencesError &e) {
            // Stays inside the preferences file until a later start.
            qCDebug(lcStorage).noquote() << "preferences: could not move" << key << "to its own file:" << e.userMessage();
            m_ownFileKeys.remove(key);
            m_values.insert(key, inside);
            return;
        }
        m_ownValues.insert(key, inside);
    }
    try {
        persist();
    } catch (const PreferencesError &e) {
        // The stale copy goes with the next write.
        qCDebug(lcStorage).noquote() << "preferences: could not drop the moved" << key << e.userMessage();
    }
}

void PreferencesStore::reload()
{
    checkReadable();
    if (m_path.isEmpty())
        return;
    Q_ASSERT(m_frames.empty());
    // What waits to be written goes first, so the file read next holds it.
    storeHeld();
    try {
        std::optional<QHash<QString, QVariant>> values = readFile();
        m_values = values ? std::move(*values) : QHash<QString, QVariant>();
    } catch (const Unreadable &e) {
        throw PreferencesError(QStringLiteral("The preferences could not be read: %1").arg(e.reason));
    }
    m_ownValues.clear();
    m_unread = m_ownFileKeys;
    const QSet<QString> ownKeys = m_ownFileKeys; // a failed move takes its key out
    for (const QString &key : ownKeys) {
        if (m_values.contains(key))
            moveToOwnFile(key);
    }
}
