#pragma once

#include <QString>

#include <optional>

// What a learning page opens: one revision of one item of a release. A page
// that has started loads again when any of it changes.
struct PublishedTarget {
    QString id;
    int revision = 0;
    // Empty: the current release.
    QString releaseVersion;

    std::optional<QString> version() const
    {
        return releaseVersion.isEmpty() ? std::nullopt : std::optional<QString>(releaseVersion);
    }

    // Sets `field`; true when that changed it.
    template<typename T>
    static bool change(T &field, const T &value)
    {
        if (field == value)
            return false;
        field = value;
        return true;
    }
};
