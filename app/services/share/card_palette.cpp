/*
 * Turns text into a 30-bit hash, takes the remainder by four as a row of the colour table, and
 * unpacks that row into a palette.
 */
#include "services/share/card_palette.h"

#include <array>

namespace {

// Rows follow the field order of CardPalette after index, since at() copies by position.
constexpr std::array<std::array<QRgb, 8>, 4> kPalettes{{
    {0xFF0B2818, 0xFF071A10, 0xFF5DCA65, 0xFFA0D4AB, 0xFF7DD89A, 0x4D2EAF5C, 0x3C1D9E55, 0x642EAF5C},
    {0xFF0A1F2E, 0xFF071A28, 0xFF5DB8CA, 0xFFA0D4E0, 0xFF7DD8E8, 0x4D5DB8CA, 0x3C2A8A9A, 0x645DB8CA},
    {0xFF2A0F1E, 0xFF1A0A14, 0xFFEF9F27, 0xFFE8D0B0, 0xFFDECA7D, 0x4DEF9F27, 0x3CAA7020, 0x64EF9F27},
    {0xFF1A1A0A, 0xFF141008, 0xFFA0B87D, 0xFFD0D4B0, 0xFFB8C898, 0x4DA0B87D, 0x3C708050, 0x64A0B87D},
}};

QColor argb(QRgb value)
{
    // fromRgba keeps the alpha byte; the QColor(QRgb) constructor would make borders and pills
    // opaque.
    return QColor::fromRgba(value);
}

} // namespace

quint32 CardPalette::contentHash(const QString &content)
{
    quint32 h = 0;
    for (const QChar c : content) {
        h += c.unicode();
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    h &= 0x3FFFFFFFu;
    return h == 0 ? 1 : h;
}

CardPalette CardPalette::at(int index)
{
    const auto &p = kPalettes.at(std::size_t(index));
    return {index, argb(p[0]), argb(p[1]), argb(p[2]), argb(p[3]), argb(p[4]), argb(p[5]), argb(p[6]), argb(p[7])};
}

CardPalette CardPalette::forContent(const QString &content)
{
    // Empty content hashes to 1, so it gets row 1.
    return at(int(contentHash(content) % 4));
}
