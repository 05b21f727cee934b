/*
 * Makes a folder owner-only, first creating missing parents by recursing upwards; existing parents
 * keep their permissions.
 */
#include "utils/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool makePrivateFolder(const QString &path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(absolute).isDir())
        return QFile::setPermissions(absolute, kPrivateFolderMode);
    const QString parent = QFileInfo(absolute).absolutePath();
    // At the root the parent equals the path itself, which ends the recursion.
    if (parent != absolute && !QFileInfo(parent).isDir() && !makePrivateFolder(parent))
        return false;
    return QDir().mkdir(absolute, kPrivateFolderMode) || QFileInfo(absolute).isDir();
}
