/*
 * Paints the score card and the fact card into fresh transparent images, using small helpers that
 * measure or draw one element each. Both cards share the same start: palette from content,
 * background, then brand mark, after which a running y carries the position downwards. The score
 * card measures its whole middle block first and centres it between brand and footer. The fact
 * card works from both ends: label and question from the top, footer and source from the bottom,
 * and the explanation gets the space in between. Nothing is kept between calls apart from
 * constants and the label table.
 */
#include "services/share/share_card_painter.h"

#include "services/share/card_palette.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QTextLayout>

#include <cmath>
#include <numbers>

namespace {

constexpr qreal kPadding = 64;
// This height is reserved even when no mark can be drawn, so the rest of the layout does not move.
constexpr qreal kBrandHeight = 120;
const QColor kBrandTint = QColor::fromRgba(0xFF5DCA65);
const QColor kStreakColor = QColor::fromRgba(0xFFEF9F27);

// Sizes are in pixels, not points, so the screen's resolution does not change the layout. Families
// are tried in order, down to the generic one.
QFont cardFont(qreal pixelSize, int weight, bool serif, bool italic = false)
{
    QFont font;
    if (serif)
        font.setFamilies({QStringLiteral("Georgia"), QStringLiteral("Gelasio"), QStringLiteral("serif")});
    else
        font.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans"), QStringLiteral("sans-serif")});
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(QFont::Weight(weight));
    font.setItalic(italic);
    return font;
}

QColor withAlpha(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}

void paintBackground(QPainter &p, const CardPalette &palette)
{
    // The 3 pixel pen is centred on the path, so insetting the box by 1.5 puts the outer edge of
    // the border exactly on the image edge instead of cutting half of it off.
    const QRectF box(1.5, 1.5, ShareCards::kWidth - 3, ShareCards::kHeight - 3);
    QLinearGradient gradient(0, 0, 0, ShareCards::kHeight);
    gradient.setColorAt(0, palette.top);
    gradient.setColorAt(1, palette.bottom);
    p.setBrush(gradient);
    p.setPen(QPen(palette.border, 3));
    p.drawRoundedRect(box, 40, 40);
}

// The brand mark tinted to one colour, `height` high, at `x` (or centred).
qreal paintBrand(QPainter &p, const QByteArray &svg, qreal top, bool centred)
{
    QSvgRenderer renderer(svg);
    if (svg.isEmpty() || !renderer.isValid())
        return kBrandHeight;
    // Only the proportions matter here: a 200 by 100 mark becomes 240 by 120. An image without a
    // usable size counts as square, which also avoids dividing by zero.
    const QSizeF natural = renderer.defaultSize().isEmpty() ? QSizeF(1, 1) : QSizeF(renderer.defaultSize());
    const qreal width = kBrandHeight * natural.width() / natural.height();
    QImage mark(QSize(qCeil(width), qCeil(kBrandHeight)), QImage::Format_ARGB32_Premultiplied);
    mark.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the finished mark is drawn onto the card.
        QPainter mp(&mark);
        mp.setRenderHint(QPainter::Antialiasing);
        renderer.render(&mp, QRectF(QPointF(0, 0), QSizeF(width, kBrandHeight)));
        // SourceIn keeps the alpha already painted and replaces the colour, so the fill tints the
        // shape and its soft edges but not the transparent area around it.
        mp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        mp.fillRect(mark.rect(), kBrandTint);
    }
    const qreal x = centred ? (ShareCards::kWidth - width) / 2 : kPadding;
    p.drawImage(QPointF(x, top), mark);
    return kBrandHeight;
}

// Lays `text` out in `width`, at most `maxLines` lines of `lineHeight`
// factor and at most `maxHeight` high; the last shown line ends in an
// ellipsis when text is left over. Paints it when `paint` is set.
qreal paintParagraph(QPainter *p, const QString &text, const QFont &font, const QColor &color, QPointF topLeft,
    qreal width, int maxLines, qreal lineHeight, qreal maxHeight, Qt::Alignment align = Qt::AlignLeft)
{
    const qreal step = font.pixelSize() * lineHeight;
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    QTextOption option;
    // Breaks at word boundaries where possible, but inside a word that is wider than the line, so
    // long words do not run past the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QPair<int, int>> spans;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        spans.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    // The 0.01 absorbs floating-point error: 4 * 32 * 1.4 divided by a step of 32 * 1.4 must give
    // 4 lines, not 3.99 rounded down. At least one line is allowed, even when maxHeight is 0.
    const int fitting = std::max(1, int(std::floor((maxHeight + 0.01) / step)));
    const int shown = std::min<int>({int(spans.size()), maxLines, fitting});
    for (int i = 0; i < shown; ++i) {
        QString lineText = text.mid(spans[i].first, spans[i].second);
        // The last line is cut from all the remaining text, not just its own span, so it fills the
        // width before the ellipsis. The ellipsis is appended first so that one shows even if the
        // remainder, with its whitespace collapsed, happens to fit.
        if (i == shown - 1 && shown < spans.size())
            lineText = metrics.elidedText(text.mid(spans[i].first).simplified() + QStringLiteral("…"),
                Qt::ElideRight, width);
        lineText = lineText.trimmed();
        if (!p)
            continue;
        qreal x = topLeft.x();
        if (align & Qt::AlignHCenter)
            x += (width - metrics.horizontalAdvance(lineText)) / 2;
        // Splits the spare line height equally above and below the glyphs. With a step of 48 and a
        // font height of 40, the text starts 4 pixels below the top of its line.
        const qreal baseline = topLeft.y() + i * step + (step - metrics.height()) / 2 + metrics.ascent();
        p->setFont(font);
        p->setPen(color);
        p->drawText(QPointF(x, baseline), lineText);
    }
    // Counts full line steps, so a caller can add the result to its y to place the next element.
    return shown * step;
}

// A pill with `text` centred in it; returns its size.
QSizeF pill(QPainter *p, const QString &text, const QFont &font, const QColor &textColor, const CardPalette &palette,
    QPointF topLeft, qreal padX, qreal padY)
{
    // With a null painter nothing is drawn and only the size is returned, which lets callers place
    // a pill before painting it.
    const QFontMetricsF metrics(font);
    const QSizeF size(metrics.horizontalAdvance(text) + 2 * padX, metrics.height() + 2 * padY);
    if (p) {
        p->setBrush(palette.pillFill);
        p->setPen(QPen(palette.pillBorder, 1.5));
        p->drawRoundedRect(QRectF(topLeft, size), 20, 20);
        p->setFont(font);
        p->setPen(textColor);
        p->drawText(QRectF(topLeft, size), Qt::AlignCenter, text);
    }
    return size;
}

// Progress is a percentage from 0 to 100; more than 100 is drawn as a full ring. The arc starts at
// twelve o'clock, and its span is negative because Qt's positive direction is counter-clockwise:
// 75 gives -4320 sixteenths, or 270 degrees clockwise.
void paintRing(QPainter &p, const QRectF &box, qreal progress, const QColor &track, const QColor &arc)
{
    constexpr qreal stroke = 18;
    // The pen is centred on the circle, so a 460 wide box gives a radius of 212 and an outer edge
    // at 221, which leaves 9 pixels of room inside the box.
    const qreal radius = box.width() / 2 - stroke;
    const QRectF circle(box.center() - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(track, stroke));
    p.drawEllipse(circle);
    if (progress <= 0)
        return;
    QPen pen(arc, stroke);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // Qt counts sixteenths of a degree, counter-clockwise from three o'clock.
    p.drawArc(circle, 90 * 16, -qRound(std::min(progress, 100.0) / 100.0 * 360 * 16));
}

QImage blankCard()
{
    QImage image(ShareCards::kWidth, ShareCards::kHeight, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels. Clearing it also keeps the corners outside the
    // rounded background transparent.
    image.fill(Qt::transparent);
    return image;
}

// Builds upwards from the bottom padding: text, a gap of 28, then a 2 pixel divider. Both paint
// functions repeat this sum to find dividerTop, so a change to the gap, the weight or the size has
// to be made there as well.
void paintFooter(QPainter &p, const CardPalette &palette, const QString &text, qreal pixelSize)
{
    const QFont font = cardFont(pixelSize, 500, false);
    const QFontMetricsF metrics(font);
    const qreal textTop = ShareCards::kHeight - kPadding - metrics.height();
    p.setFont(font);
    p.setPen(palette.secondary);
    p.drawText(QRectF(kPadding, textTop, ShareCards::kWidth - 2 * kPadding, metrics.height()), Qt::AlignCenter, text);
    p.fillRect(QRectF(kPadding, textTop - 28 - 2, ShareCards::kWidth - 2 * kPadding, 2), palette.border);
}

} // namespace

namespace ShareCards {

int percentOf(int score, int total)
{
    if (total < 1)
        return 0;
    // For example, 3 of 7 is 42.86 and gives 43. The division is done in double, as integer
    // division would give 0 for every score below the total.
    return int(std::lround(double(score) / double(total) * 100.0));
}

QString categoryLabel(const QString &key)
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("nutrition"), QStringLiteral("NUTRITION")},
        {QStringLiteral("environment"), QStringLiteral("ENVIRONMENT")},
        {QStringLiteral("ingredients"), QStringLiteral("INGREDIENTS")},
        {QStringLiteral("supplements"), QStringLiteral("SUPPLEMENTS")},
        {QStringLiteral("history"), QStringLiteral("FOOD HISTORY")},
        {QStringLiteral("origins"), QStringLiteral("FOOD ORIGINS")},
        {QStringLiteral("people"), QStringLiteral("PEOPLE & ANIMALS")},
        {QStringLiteral("would_you_believe"), QStringLiteral("WOULD YOU BELIEVE")},
    };
    // A key without an entry is shown in upper case.
    return labels.value(key, key.toUpper());
}

QString cutWithEllipsis(const QString &text, int limit)
{
    if (text.size() <= limit)
        return text;
    // The three dots count towards the limit: with a limit of 280, a text of 300 units keeps 277.
    qsizetype keep = limit - 3;
    // Never leave half of a surrogate pair at the cut.
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep) + QStringLiteral("...");
}

QImage paint(const ScoreShareCard &card, const QByteArray &brandSvg)
{
    // This string is both the text in the ring and the palette's source, so title and streak have
    // no effect on the colours.
    const QString fraction = QString::number(card.score) + QLatin1Char('/') + QString::number(card.total);
    const CardPalette palette = CardPalette::forContent(fraction);
    const int percent = percentOf(card.score, card.total);
    QImage image = blankCard();
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // Keeps a right-to-left system setting from mirroring the aligned text.
    p.setLayoutDirection(Qt::LeftToRight);
    paintBackground(p, palette);
    const qreal brandBottom = kPadding + paintBrand(p, brandSvg, kPadding, true);

    const QFont percentFont = cardFont(52, 400, true);
    const QFont titleFont = cardFont(42, 700, true);
    const QFont streakFont = cardFont(30, 600, false);
    // Measured before anything is drawn, because the block's start depends on its total height.
    // The font and padding must match those of the drawing call below.
    const qreal titleHeight = pill(nullptr, card.title, titleFont, palette.accent, palette, {}, 28, 12).height();
    const qreal streakHeight = card.currentStreak > 0 ? 24 + std::max<qreal>(36, QFontMetricsF(streakFont).height()) : 0;
    // Adds up the same heights and gaps that y steps through below: ring, 36, percentage line, 28,
    // title and the optional streak row. If they differ, the block is no longer centred.
    const qreal block = 460 + 36 + QFontMetricsF(percentFont).height() + 28 + titleHeight + streakHeight;
    const QFont footerFont = cardFont(28, 500, false);
    const qreal dividerTop = kHeight - kPadding - QFontMetricsF(footerFont).height() - 28 - 2;
    // Half of the spare height goes above the block. If there is none, the block starts right
    // under the brand area.
    qreal y = brandBottom + std::max<qreal>(0, (dividerTop - brandBottom - block) / 2);

    const QRectF ring((kWidth - 460) / 2.0, y, 460, 460);
    paintRing(p, ring, percent, withAlpha(palette.top, 180), palette.accent);
    p.setFont(cardFont(124, 800, true));
    p.setPen(palette.body);
    p.drawText(ring, Qt::AlignCenter, fraction);
    y += 460 + 36;

    p.setFont(percentFont);
    p.setPen(palette.secondary);
    const qreal percentHeight = QFontMetricsF(percentFont).height();
    p.drawText(QRectF(0, y, kWidth, percentHeight), Qt::AlignCenter, QString::number(percent) + QStringLiteral("% correct"));
    y += percentHeight + 28;

    const QSizeF titleSize = pill(nullptr, card.title, titleFont, palette.accent, palette, {}, 28, 12);
    pill(&p, card.title, titleFont, palette.accent, palette, QPointF((kWidth - titleSize.width()) / 2, y), 28, 12);
    y += titleSize.height();

    if (card.currentStreak > 0) {
        y += 24;
        const QString streak = QString::number(card.currentStreak) + QStringLiteral(" day streak");
        QFont flame;
        // The app's registered copy (the theme's icon family); the desktop's
        // where it is not registered.
        flame.setFamilies({QStringLiteral("Tamsel Icons"), QStringLiteral("Material Icons")});
        flame.setPixelSize(36);
        const qreal textWidth = QFontMetricsF(streakFont).horizontalAdvance(streak);
        const qreal rowHeight = std::max<qreal>(36, QFontMetricsF(streakFont).height());
        // Centres icon and text as one row: 36 for the icon, 8 for the gap, then the text, which
        // therefore starts at left + 44.
        const qreal left = (kWidth - (36 + 8 + textWidth)) / 2;
        p.setPen(kStreakColor);
        p.setFont(flame);
        // The icon font draws this name as a single glyph through a ligature.
        p.drawText(QRectF(left, y, 36, rowHeight), Qt::AlignCenter, QStringLiteral("local_fire_department"));
        p.setFont(streakFont);
        // The 2 extra pixels keep rounding from clipping the last character.
        p.drawText(QRectF(left + 44, y, textWidth + 2, rowHeight), Qt::AlignVCenter | Qt::AlignLeft, streak);
    }
    paintFooter(p, palette, QStringLiteral("How much do you know? Play Tamsel!"), 28);
    return image;
}

QImage paint(const FactShareCard &card, const QByteArray &brandSvg)
{
    // The palette follows the whole explanation, before any cut.
    const CardPalette palette = CardPalette::forContent(card.explanation);
    QImage image = blankCard();
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    p.setLayoutDirection(Qt::LeftToRight);
    paintBackground(p, palette);
    const qreal contentWidth = kWidth - 2 * kPadding;
    qreal y = kPadding + paintBrand(p, brandSvg, kPadding, false);

    y += 48;
    QFont labelFont = cardFont(24, 700, false);
    labelFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    y += pill(&p, categoryLabel(card.category), labelFont, palette.accent, palette, QPointF(kPadding, y), 24, 10).height();

    y += 36;
    // y moves on by the height actually used, so a short question leaves more room for the
    // explanation.
    y += paintParagraph(&p, card.questionText, cardFont(32, 700, true), palette.accent, QPointF(kPadding, y),
        contentWidth, 4, 1.4, 4 * 32 * 1.4);

    // From the bottom up: footer, divider, source line.
    const QFont footerFont = cardFont(26, 500, false);
    paintFooter(p, palette, QStringLiteral("Test your plant-based knowledge — play Tamsel!"), 26);
    const qreal dividerTop = kHeight - kPadding - QFontMetricsF(footerFont).height() - 28 - 2;
    const QFont sourceFont = cardFont(22, 400, false, true);
    const qreal sourceHeight = QFontMetricsF(sourceFont).height();
    // Fixed before the explanation is painted, since it marks where that text has to stop.
    const qreal sourceTop = dividerTop - 40 - sourceHeight;
    p.setFont(sourceFont);
    p.setPen(withAlpha(palette.secondary, 180));
    p.drawText(QRectF(kPadding, sourceTop, contentWidth, sourceHeight), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(sourceFont).elidedText(QStringLiteral("Source: ") + card.dataSource, Qt::ElideRight, contentWidth));

    y += 32;
    // The explanation is limited twice: first to kExplanationLimit units, then to 12 lines or
    // whatever fits above the source line, less a margin of 16.
    paintParagraph(&p, cutWithEllipsis(card.explanation, kExplanationLimit), cardFont(32, 400, true), palette.body,
        QPointF(kPadding, y), contentWidth, 12, 1.5, std::max<qreal>(0, sourceTop - 16 - y));
    return image;
}

} // namespace ShareCards
