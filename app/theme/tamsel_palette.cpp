#include "theme/tamsel_palette.h"

namespace {
const char *const kNames[kPaletteCount] = {"classic", "current", "ocean", "earth"};
const char *const kLabels[kPaletteCount] = {"Classic", "Fresh", "Ocean", "Earth"};
} // namespace

QString paletteStoredName(TamselPalette palette)
{
    return QString::fromLatin1(kNames[static_cast<int>(palette)]);
}

std::optional<TamselPalette> paletteFromStoredName(const QString &name)
{
    for (int i = 0; i < kPaletteCount; ++i) {
        if (name == QLatin1String(kNames[i]))
            return static_cast<TamselPalette>(i);
    }
    return std::nullopt;
}

QString paletteLabel(TamselPalette palette)
{
    return QString::fromLatin1(kLabels[static_cast<int>(palette)]);
}
