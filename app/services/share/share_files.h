#pragma once

#include "utils/app_error.h"

#include <QByteArray>
#include <QString>

// Share pictures have fixed names, so they live in a folder of this user's
// alone inside the temporary folder (mode 0700), and are written without
// following a link someone else may have put in their place.
namespace ShareFiles {

class ShareFileError : public AppError {
public:
    using AppError::AppError;
};

// `<base>/tamsel-<uid>`, created 0700 when missing. Throws when the path is
// a link, not a folder, not ours or open to others.
QString privateFolder(const QString &base);
// Writes `bytes` to `path` (mode 0600) without following a link; throws on failure.
void write(const QString &path, const QByteArray &bytes);

} // namespace ShareFiles
