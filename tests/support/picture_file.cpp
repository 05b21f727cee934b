/*
 * Writes an image as a PNG file through libpng. savePicture() picks the pixel format and opens the
 * file, and write() drives libpng, whose callbacks hand the bytes to that QFile. An error inside
 * libpng or a callback jumps back into write(), which frees the structs and returns false.
 */
#include "picture_file.h"

#include <QFile>

#include <png.h>

#include <csetjmp>

namespace {

bool opaque(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return true;
    // One known layout, a QRgb per pixel, lets a single loop serve every source format.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(row[x]) != 255)
                return false;
        }
    }
    return true;
}

void writeBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto *file = static_cast<QFile *>(png_get_io_ptr(png));
    // png_error() does not return: it jumps to the setjmp point in write(), so a short write ends
    // the whole picture.
    if (file->write(reinterpret_cast<const char *>(data), qint64(length)) != qint64(length))
        png_error(png, "write failed");
}

void flushBytes(png_structp png)
{
    static_cast<QFile *>(png_get_io_ptr(png))->flush();
}

// The rows of `rows` into `file`; false on any failure of libpng or the file.
// Nothing with a destructor lives here: libpng leaves by longjmp on errors.
bool write(QFile &file, const QImage &rows, int colourType)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Null when either struct could not be made; the destroy call accepts a null png.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Gives 0 when first passed and non-zero when libpng jumps back. It has to precede the calls
    // that can fail, and png and info are not changed after it, so both are still valid for the
    // clean-up.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &file, writeBytes, flushBytes);
    png_set_IHDR(png, info, png_uint_32(rows.width()), png_uint_32(rows.height()), 8, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    // libpng takes width times 3 or 4 bytes from each row, so the padding of Qt's scan lines stays
    // out: a 5 pixel RGB row gives 15 of its 16 bytes.
    for (int y = 0; y < rows.height(); ++y)
        png_write_row(png, rows.constScanLine(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool savePicture(const QImage &image, const QString &path)
{
    if (image.isNull())
        return false;
    const bool solid = opaque(image);
    // The format must match the colour type passed below: both keep their bytes in the R, G, B
    // order PNG wants.
    const QImage rows = image.convertToFormat(solid ? QImage::Format_RGB888 : QImage::Format_RGBA8888);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // flush() is part of the result, since buffered bytes may fail only then.
    return write(file, rows, solid ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA) && file.flush();
}
