/*
 * Holds the fixed colour tables and derives the button, border and ink colours from them. base
 * picks a table row and forPalette adjusts its accent; the derived roles are computed anew on each
 * call from the slots and the brightness, so a copied or interpolated set yields matching roles
 * without any update step. Contrast repairs are left to inkFor and fillFor.
 */
#include "theme/tamsel_colors.h"

#include "theme/contrast.h"

namespace {

// Base sets in slot order: classic, current, ocean, earth; light then dark.
const std::array<std::array<QRgb, TamselColors::kCount>, 8> kBaseSets = {{
    // classic light
    {{0xFFFFFFFF, 0xFFE8F5EB, 0xFFC8E8D0, 0xFFD5EBDA, 0xFF1D9E55, 0xFF2EAF5C, 0xFF2EAF5C, 0xFF0D3020, 0xFF1B5E20, 0xFF1B5E20, 0xFF0D3020, 0xFF071A10, 0xFF3A8A9A, 0xFF2D7180, 0xFFEF9F27, 0xFF8A6D1B, 0xFFCAAA5D, 0xFFA32D2D, 0xFFE24B4A, 0xFF8B1A1A}},
    // classic dark
    {{0xFF071A10, 0xFF0B2818, 0xFF0D3020, 0xFF0F3D24, 0xFF1D9E55, 0xFF2EAF5C, 0xFF5DCA65, 0xFF7DD89A, 0xFFA0D4AB, 0xFFC8E8D0, 0xFFE8F5EB, 0xFFF0FAF2, 0xFF5DB8CA, 0xFF7DD8E8, 0xFFEF9F27, 0xFFDECA7D, 0xFFCAAA5D, 0xFFA32D2D, 0xFFE24B4A, 0xFFF09595}},
    // current light
    {{0xFFFFFFFF, 0xFFF5F1E8, 0xFFECE8DB, 0xFFE5E0D0, 0xFF1C7A48, 0xFF23A55A, 0xFF1C934F, 0xFF474D42, 0xFF5E6857, 0xFF1C7A48, 0xFF181A1C, 0xFF14161A, 0xFF2E8A74, 0xFF2E7A66, 0xFFE7A11F, 0xFF8A6412, 0xFFB8933F, 0xFF8E2A20, 0xFFC33A2B, 0xFF9A2418}},
    // current dark
    {{0xFF111315, 0xFF191B1D, 0xFF212426, 0xFF272B2D, 0xFF1C7A48, 0xFF23A55A, 0xFF3ECB72, 0xFFB4BEB2, 0xFF8C978A, 0xFFCFD8CB, 0xFFF5F1E8, 0xFFFBFAF5, 0xFF46A891, 0xFF86C7B4, 0xFFE7A11F, 0xFFE4C77D, 0xFFC9A24E, 0xFF8E2A20, 0xFFC33A2B, 0xFFE79185}},
    // ocean light
    {{0xFFFFFFFF, 0xFFEAF5F7, 0xFFD3E9EE, 0xFFDFEFF2, 0xFF257887, 0xFF2A8A9A, 0xFF276F7C, 0xFF244B53, 0xFF356873, 0xFF225D68, 0xFF102A30, 0xFF071A28, 0xFF2A8A9A, 0xFF276F7C, 0xFFEF9F27, 0xFF8A6D1B, 0xFFCAAA5D, 0xFFA32D2D, 0xFFE24B4A, 0xFF8B1A1A}},
    // ocean dark
    {{0xFF071A28, 0xFF0A1F2E, 0xFF102B3C, 0xFF143649, 0xFF2A8A9A, 0xFF5DB8CA, 0xFF7DD8E8, 0xFF9ACDD7, 0xFFA0D4E0, 0xFFCDE7EC, 0xFFEFF8FA, 0xFFF6FCFD, 0xFF5DB8CA, 0xFF7DD8E8, 0xFFEF9F27, 0xFFDECA7D, 0xFFCAAA5D, 0xFFA32D2D, 0xFFE24B4A, 0xFFF09595}},
    // earth light
    {{0xFFFFFFFF, 0xFFF3F1E3, 0xFFE5E2C9, 0xFFECE9D7, 0xFF627044, 0xFF708050, 0xFF596A3F, 0xFF434A32, 0xFF586241, 0xFF4A552F, 0xFF232617, 0xFF141008, 0xFF47786A, 0xFF3E6B5F, 0xFFEF9F27, 0xFF8A6D1B, 0xFFAA8B43, 0xFFA32D2D, 0xFFE24B4A, 0xFF8B1A1A}},
    // earth dark
    {{0xFF141008, 0xFF1A1A0A, 0xFF262614, 0xFF31311B, 0xFF708050, 0xFFA0B87D, 0xFFB8C898, 0xFFB8C898, 0xFFD0D4B0, 0xFFE4E6D1, 0xFFF4F3E8, 0xFFFBFAF5, 0xFF75A997, 0xFF9CC8B8, 0xFFEF9F27, 0xFFDECA7D, 0xFFCAAA5D, 0xFFA32D2D, 0xFFE24B4A, 0xFFF09595}},
}};

} // namespace

TamselColors::TamselColors()
{
    m_colors.fill(QColor(Qt::transparent));
}

TamselColors::TamselColors(const std::array<QRgb, kCount> &colors, Brightness brightness)
    : m_brightness(brightness)
{
    // The table values are 0xAARRGGBB, and fromRgba keeps the alpha byte that a plain QRgb
    // constructor would drop.
    for (int i = 0; i < kCount; ++i)
        m_colors[i] = QColor::fromRgba(colors[i]);
}

QColor TamselColors::slot(int slot) const
{
    if (slot < 1 || slot > kCount)
        return {};
    return m_colors[slot - 1];
}

TamselColors TamselColors::base(TamselPalette palette, Brightness brightness)
{
    // Two rows per palette, light first: enum value 1 in dark mode gives 1 * 2 + 1 = 3. The enum
    // order must match the table, and a new palette needs both its rows there, as the index is not
    // range-checked.
    const int index = static_cast<int>(palette) * 2 + (brightness == Brightness::dark ? 1 : 0);
    return TamselColors(kBaseSets[index], brightness);
}

TamselColors TamselColors::forPalette(TamselPalette palette, Brightness brightness)
{
    const TamselColors set = base(palette, brightness);
    // In classic light the accent 2EAF5C has a ratio of just over 2 on the card; seven steps
    // toward black bring it to (27, 110, 57), at about 4.8.
    const QColor corrected = inkFor(set.accent(), set.card());
    if (corrected == set.accent())
        return set;
    return set.copyWith({{Role::accent, corrected}});
}

QColor TamselColors::buttonText() const
{
    // The candidates are one light and one dark colour of the set. Light sets have a white
    // background, so there the text slot is the dark candidate and a fixed near-white the light
    // one.
    return isDark() ? readableOn(primary(), text(), background())
                    : readableOn(primary(), QColor(0xFB, 0xFA, 0xF5), text());
}

QColor TamselColors::buttonFill() const
{
    // The label is chosen against the unmodified primary, then the fill moves away from it, so the
    // choice stays valid. In classic light the dark text wins by about 4.2 to 3.3, and two
    // lightening steps raise it to about 4.8.
    return fillFor(buttonText(), primary());
}

QColor TamselColors::buttonInk() const
{
    // Dark sets use the accent as it stands, relying on forPalette for its contrast on cards;
    // light sets correct the primary here.
    return isDark() ? accent() : inkFor(primary(), card());
}

QColor TamselColors::buttonOutline() const
{
    QColor outline = buttonInk();
    outline.setAlpha(isDark() ? 150 : 170);
    return outline;
}

QColor TamselColors::amberInk() const
{
    // On the dark base sets amber already reads well and comes back unchanged; on white it is
    // darkened.
    return inkFor(amber(), background());
}

QColor TamselColors::verdictWrongInk() const
{
    return inkFor(verdictWrong(), background());
}

QColor TamselColors::cardBorder() const
{
    if (!isDark())
        return QColor(Qt::transparent);
    QColor border = accentSoft();
    border.setAlpha(90);
    return border;
}

TamselColors TamselColors::copyWith(std::initializer_list<std::pair<Role, QColor>> replacements) const
{
    TamselColors copy = *this;
    // Brightness is kept from this set, and a role listed twice takes its last colour.
    for (const auto &[role, color] : replacements)
        copy.m_colors[static_cast<int>(role)] = color;
    return copy;
}

TamselColors TamselColors::lerp(const TamselColors &other, double t) const
{
    TamselColors result;
    for (int i = 0; i < kCount; ++i)
        result.m_colors[i] = lerpColor(m_colors[i], other.m_colors[i], t);
    // At exactly t = 0.5 the other set's brightness applies. Roles that branch on isDark can
    // therefore jump there while the slots change smoothly.
    result.m_brightness = t < 0.5 ? m_brightness : other.m_brightness;
    return result;
}

TamselColors TamselColors::lerp(const QVariant &other, double t) const
{
    // The type must match exactly; nothing is converted, and an empty variant also leaves this set
    // as it is.
    if (other.metaType() == QMetaType::fromType<TamselColors>())
        return lerp(other.value<TamselColors>(), t);
    return *this;
}
