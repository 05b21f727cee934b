#pragma once

// Argument checks shared by the native plug-ins' channel handlers.

#include "message_channel.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

namespace PluginSupport {

[[noreturn]] inline void unknownMethod(const QString &method)
{
    throw ChannelError(QStringLiteral("unknown-method"), QStringLiteral("Unknown method %1").arg(method));
}

[[noreturn]] inline void invalidArguments(const QString &what)
{
    throw ChannelError(QStringLiteral("invalid-arguments"), what);
}

inline QVariantMap argumentMap(const QVariant &arguments)
{
    if (arguments.isNull() || !arguments.isValid())
        return {};
    if (arguments.typeId() != QMetaType::QVariantMap)
        invalidArguments(QStringLiteral("Arguments must be a map"));
    return arguments.toMap();
}

inline QString requireString(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (value.typeId() != QMetaType::QString)
        invalidArguments(QStringLiteral("Argument %1 must be a string").arg(key));
    return value.toString();
}

inline bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

inline double optionalNumber(const QVariantMap &map, const QString &key, double fallback)
{
    if (!map.contains(key))
        return fallback;
    const QVariant value = map.value(key);
    if (!isNumber(value))
        invalidArguments(QStringLiteral("Argument %1 must be a number").arg(key));
    return value.toDouble();
}

inline QStringList requireStringList(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() != QMetaType::QVariantList)
        invalidArguments(QStringLiteral("Argument %1 must be a list of strings").arg(key));
    QStringList list;
    for (const QVariant &item : value.toList()) {
        if (item.typeId() != QMetaType::QString)
            invalidArguments(QStringLiteral("Argument %1 must be a list of strings").arg(key));
        list << item.toString();
    }
    return list;
}

// An http or https URL with a host: the only kind the browser is given.
inline bool isWebUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // User information before the host ("https://bank.example@evil.example/")
    // only serves to make a link look like another site.
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty() && url.userInfo().isEmpty();
}

} // namespace PluginSupport
