#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <qqmlregistration.h>

#include <optional>

// The four colour palettes; the position is the index.
class TamselPaletteInfo {
    Q_GADGET
public:
    enum Value { classic = 0, current = 1, ocean = 2, earth = 3 };
    Q_ENUM(Value)
};
using TamselPalette = TamselPaletteInfo::Value;

inline constexpr int kPaletteCount = 4;
inline constexpr TamselPalette kDefaultPalette = TamselPalette::current;

// "classic", "current", "ocean", "earth".
QString paletteStoredName(TamselPalette palette);
std::optional<TamselPalette> paletteFromStoredName(const QString &name);
// Display label of the settings screen.
QString paletteLabel(TamselPalette palette);

enum class Brightness { light, dark };
