#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

// The bounds every question bundle is held to before any of it reaches the
// question bank, whichever way it came: from the server, from the cache
// file, or as the cached release an older version kept. Both are far above
// the shipped bank (276 questions, 188 KB) and keep a bank built from a
// bundle to some tens of megabytes in memory.
struct BundleBounds {
    qsizetype maxQuestions = 20000;
    qint64 maxBytes = 16 * 1024 * 1024;

    // A bundle's text carried inside a JSON string (the server's answer, the
    // older cached release): any character of it may come escaped.
    qint64 maxEscapedBytes() const { return 2 * maxBytes; }

    // Each throws AppError naming `what` when it is over its bound.
    void checkBytes(qint64 bytes, const QString &what) const;
    void checkQuestions(qsizetype questions, const QString &what) const;

    // How many items the JSON list in `text` holds, counted without building
    // it: exact for well-formed text, 0 when the text holds no list.
    static qsizetype countListItems(QByteArrayView text);
};
