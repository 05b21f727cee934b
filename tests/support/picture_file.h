#pragma once

#include <QImage>
#include <QString>

// Saves a test's picture of a screen as PNG, written for speed: no row
// filters and the quickest deflate level. Pictures of flat fills come out
// smaller this way than with the filter search QImage::save runs, in about a
// third of the time. An opaque picture is written without its alpha channel.
bool savePicture(const QImage &image, const QString &path);
