#pragma once

#include "theme/tamsel_palette.h"

#include <QColor>
#include <QObject>
#include <QVariant>
#include <qqmlregistration.h>

#include <array>
#include <initializer_list>
#include <utility>

// The twenty named colours every view takes its colours from, plus the kit's
// roles worked out from them (button, card border, focus ring) and the fixed
// colours that do not follow the palette (verdicts, scrim, shadow). Views
// reach every colour here, as TamselTheme.tms. Immutable; the slot number is
// a role's position (1-based) in Role.
class TamselColors {
    Q_GADGET
    QML_VALUE_TYPE(tamselColors)
    Q_PROPERTY(QColor background READ background CONSTANT)
    Q_PROPERTY(QColor surface READ surface CONSTANT)
    Q_PROPERTY(QColor card READ card CONSTANT)
    Q_PROPERTY(QColor track READ track CONSTANT)
    Q_PROPERTY(QColor primary READ primary CONSTANT)
    Q_PROPERTY(QColor accentSoft READ accentSoft CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor textSecondary READ textSecondary CONSTANT)
    Q_PROPERTY(QColor textTertiary READ textTertiary CONSTANT)
    Q_PROPERTY(QColor textEmphasis READ textEmphasis CONSTANT)
    Q_PROPERTY(QColor text READ text CONSTANT)
    Q_PROPERTY(QColor textStrong READ textStrong CONSTANT)
    Q_PROPERTY(QColor info READ info CONSTANT)
    Q_PROPERTY(QColor infoText READ infoText CONSTANT)
    Q_PROPERTY(QColor streak READ streak CONSTANT)
    Q_PROPERTY(QColor streakText READ streakText CONSTANT)
    Q_PROPERTY(QColor highlight READ highlight CONSTANT)
    Q_PROPERTY(QColor dangerDeep READ dangerDeep CONSTANT)
    Q_PROPERTY(QColor danger READ danger CONSTANT)
    Q_PROPERTY(QColor dangerText READ dangerText CONSTANT)
    // Worked out from the slots and the set's brightness.
    Q_PROPERTY(QColor buttonFill READ buttonFill CONSTANT)
    Q_PROPERTY(QColor buttonText READ buttonText CONSTANT)
    Q_PROPERTY(QColor buttonInk READ buttonInk CONSTANT)
    Q_PROPERTY(QColor buttonOutline READ buttonOutline CONSTANT)
    Q_PROPERTY(QColor cardBorder READ cardBorder CONSTANT)
    Q_PROPERTY(QColor focusRing READ focusRing CONSTANT)
    // Fixed in every palette and mode.
    Q_PROPERTY(QColor verdictRightFill READ verdictRightFill CONSTANT)
    Q_PROPERTY(QColor verdictWrongFill READ verdictWrongFill CONSTANT)
    Q_PROPERTY(QColor verdictWrong READ verdictWrong CONSTANT)
    Q_PROPERTY(QColor verdictWrongLight READ verdictWrongLight CONSTANT)
    Q_PROPERTY(QColor onVerdict READ onVerdict CONSTANT)
    Q_PROPERTY(QColor amber READ amber CONSTANT)
    Q_PROPERTY(QColor amberInk READ amberInk CONSTANT)
    Q_PROPERTY(QColor verdictWrongInk READ verdictWrongInk CONSTANT)
    Q_PROPERTY(QColor lieFill READ lieFill CONSTANT)
    Q_PROPERTY(QColor scrim READ scrim CONSTANT)
    Q_PROPERTY(QColor shadow READ shadow CONSTANT)
public:
    static constexpr int kCount = 20;
    enum class Role { background, surface, card, track, primary, accentSoft, accent, textSecondary, textTertiary, textEmphasis, text, textStrong, info, infoText, streak, streakText, highlight, dangerDeep, danger, dangerText };
    Q_ENUM(Role)

    // Every colour transparent; only as a placeholder for value semantics.
    TamselColors();
    explicit TamselColors(const std::array<QRgb, kCount> &colors, Brightness brightness = Brightness::light);

    QColor background() const { return m_colors[0]; }
    QColor surface() const { return m_colors[1]; }
    QColor card() const { return m_colors[2]; }
    QColor track() const { return m_colors[3]; }
    QColor primary() const { return m_colors[4]; }
    QColor accentSoft() const { return m_colors[5]; }
    QColor accent() const { return m_colors[6]; }
    QColor textSecondary() const { return m_colors[7]; }
    QColor textTertiary() const { return m_colors[8]; }
    QColor textEmphasis() const { return m_colors[9]; }
    QColor text() const { return m_colors[10]; }
    QColor textStrong() const { return m_colors[11]; }
    QColor info() const { return m_colors[12]; }
    QColor infoText() const { return m_colors[13]; }
    QColor streak() const { return m_colors[14]; }
    QColor streakText() const { return m_colors[15]; }
    QColor highlight() const { return m_colors[16]; }
    QColor dangerDeep() const { return m_colors[17]; }
    QColor danger() const { return m_colors[18]; }
    QColor dangerText() const { return m_colors[19]; }

    bool isDark() const { return m_brightness == Brightness::dark; }

    // Filled and elevated buttons: the fill and the label on it.
    QColor buttonFill() const;
    QColor buttonText() const;
    // Labels of text and outlined buttons, and the outline.
    QColor buttonInk() const;
    QColor buttonOutline() const;
    // Transparent on light sets, whose cards are raised by a shade instead.
    QColor cardBorder() const;
    // The strongest text: it stays 3:1 clear of both a filled button and
    // the page in every set, where the main text falls short on some fills.
    QColor focusRing() const { return textStrong(); }

    // Right and wrong items: their fills, the red of a wrong answer (and its
    // light shade for text on a red tint), the ink on either fill.
    static QColor verdictRightFill() { return QColor(0x1F, 0x4A, 0x2A); }
    static QColor verdictWrongFill() { return QColor(0x4A, 0x1F, 0x1F); }
    static QColor verdictWrong() { return QColor(0xFF, 0x52, 0x52); }
    static QColor verdictWrongLight() { return QColor(0xFF, 0x8A, 0x80); }
    static QColor onVerdict() { return QColor(Qt::white); }
    // The lie not caught and the user's own slider mark; the lie's fill.
    static QColor amber() { return QColor(0xFF, 0xD5, 0x4F); }
    static QColor lieFill() { return QColor(0x3A, 0x2A, 0x14); }
    // Amber and the verdict red as text and marks on the page background:
    // the fixed tones are too faint on light sets.
    QColor amberInk() const;
    QColor verdictWrongInk() const;
    // Dims the page under a modal sheet.
    static QColor scrim() { return QColor(0, 0, 0, 110); }
    // Opaque: a shade takes its own alpha.
    static QColor shadow() { return QColor(Qt::black); }

    QColor role(Role role) const { return m_colors[static_cast<int>(role)]; }
    // Slot 1..20; an invalid colour outside that range.
    Q_INVOKABLE QColor slot(int slot) const;

    // The fixed set of a palette, as the table gives it.
    static TamselColors base(TamselPalette palette, Brightness brightness);
    // The base set with `accent` made readable on `card`.
    static TamselColors forPalette(TamselPalette palette, Brightness brightness);

    // A copy with the given roles replaced.
    TamselColors copyWith(std::initializer_list<std::pair<Role, QColor>> replacements) const;
    // Each colour interpolated toward the other set's at t; the brightness
    // turns at the half.
    TamselColors lerp(const TamselColors &other, double t) const;
    // The same, for any theme extension: anything but a TamselColors leaves this set.
    TamselColors lerp(const QVariant &other, double t) const;

    bool operator==(const TamselColors &other) const
    {
        return m_colors == other.m_colors && m_brightness == other.m_brightness;
    }
    bool operator!=(const TamselColors &other) const { return !(*this == other); }

private:
    std::array<QColor, kCount> m_colors;
    Brightness m_brightness = Brightness::light;
};

Q_DECLARE_METATYPE(TamselColors)
