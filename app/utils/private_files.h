#pragma once

#include <QFileDevice>
#include <QString>

// The app's own folders are 0700 and its files 0600: what it keeps there is
// the person's and no one else's on the machine.
inline constexpr QFileDevice::Permissions kPrivateFolderMode =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
inline constexpr QFileDevice::Permissions kPrivateFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Creates `path` and any missing parents with mode 0700 and makes `path`
// itself 0700 when it already exists. False when it could not.
bool makePrivateFolder(const QString &path);
