#include "support/contrast_audit.h"

#include "support/animation_watch.h"
#include "support/test_util.h"
#include "theme/app_theme.h"
#include "theme/contrast.h"
#include "theme/tamsel_theme.h"
#include "theme/theme_provider.h"

#include <QFont>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickView>
#include <QQuickWindow>

#include <algorithm>
#include <array>
#include <functional>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

namespace {
struct Scan {
    const QImage &picture;
    const QStringList &decorative;
    qreal dpr;
    QStringList failures;
};

qreal effectiveOpacity(const QQuickItem *item)
{
    qreal opacity = 1;
    for (; item; item = item->parentItem())
        opacity *= item->opacity();
    return opacity;
}

// The part of the item's painted box no clipping ancestor cuts away, in scene pixels.
QRectF shownBox(QQuickItem *item)
{
    QRectF box = item->mapRectToScene(item->boundingRect());
    for (QQuickItem *above = item->parentItem(); above; above = above->parentItem()) {
        if (above->clip())
            box &= above->mapRectToScene(QRectF(0, 0, above->width(), above->height()));
    }
    return box;
}

bool sameColour(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3
        && std::abs(qBlue(a) - qBlue(b)) <= 3;
}

// The colour most pixels of the box show, leaving out the ink's own pixels
// (glyph interiors) unless nearly nothing else is there.
// Pixels counted by colour a run of one colour at a time (a box is mostly
// one fill), the runs summed once at the end: the audit looks at every pixel
// of each picture.
class ColourTally {
public:
    void add(QRgb colour)
    {
        if (m_length > 0 && colour == m_run) {
            ++m_length;
            return;
        }
        flush();
        m_run = colour;
        m_length = 1;
    }

    struct Most {
        QRgb colour = 0;
        int count = 0; // of that colour
        int counted = 0; // of every colour `keep` takes
    };
    // The colour counted most among those `keep` takes.
    template <typename Keep>
    Most most(Keep keep)
    {
        flush();
        std::sort(m_runs.begin(), m_runs.end(), [](const Run &a, const Run &b) { return a.first < b.first; });
        Most most;
        for (std::size_t i = 0; i < m_runs.size();) {
            const QRgb colour = m_runs[i].first;
            int count = 0;
            for (; i < m_runs.size() && m_runs[i].first == colour; ++i)
                count += m_runs[i].second;
            if (!keep(colour))
                continue;
            most.counted += count;
            if (count > most.count)
                most = {colour, count, most.counted};
        }
        return most;
    }

private:
    using Run = std::pair<QRgb, int>;
    void flush()
    {
        if (m_length > 0)
            m_runs.emplace_back(m_run, m_length);
        m_length = 0;
    }
    std::vector<Run> m_runs;
    QRgb m_run = 0;
    int m_length = 0;
};

// Row `y` of a picture in one of the 32-bit formats grabs come in, read as
// QImage::pixel reads it; null for other formats.
const QRgb *rowOf(const QImage &picture, int y)
{
    switch (picture.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return reinterpret_cast<const QRgb *>(picture.constScanLine(y));
    default:
        return nullptr;
    }
}

// The colour most pixels of the box show, leaving out the ink's own pixels
// (glyph interiors) unless nearly nothing else is there.
QColor backdrop(const QImage &picture, const QRect &box, QRgb ink)
{
    ColourTally tally;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const QRgb *row = rowOf(picture, y);
        for (int x = box.left(); x <= box.right(); ++x)
            tally.add((row ? row[x] : picture.pixel(x, y)) | 0xff000000u);
    }
    const ColourTally::Most others = tally.most([ink](QRgb colour) { return !sameColour(colour, ink); });
    if (others.counted * 10 >= box.width() * box.height())
        return QColor::fromRgb(others.colour);
    return QColor::fromRgb(tally.most([](QRgb) { return true; }).colour);
}

QColor over(const QColor &ink, qreal alpha, const QColor &under)
{
    const auto mix = [alpha](int a, int b) { return int(std::lround(a * alpha + b * (1 - alpha))); };
    return QColor(mix(ink.red(), under.red()), mix(ink.green(), under.green()), mix(ink.blue(), under.blue()));
}

// The topmost disabled item at or above `item`: what was disabled.
QQuickItem *disabledRoot(QQuickItem *item)
{
    QQuickItem *root = item;
    for (QQuickItem *p = item; p && !p->isEnabled(); p = p->parentItem())
        root = p;
    return root;
}

// A control, or the kit's pressable surface (its press area is "tapArea").
bool isControl(const QQuickItem *item)
{
    return item->inherits("QQuickControl")
        || item->findChild<QQuickItem *>(QStringLiteral("tapArea"), Qt::FindDirectChildrenOnly);
}

// A disabled control drawn at full strength still tells the player
// something ("Move the slider first"); one drawn faded is inactive, and so
// is a part of the page disabled as a whole (under a sheet).
bool setAside(QQuickItem *item, qreal opacity)
{
    return !item->isEnabled() && (opacity < 0.99 || !isControl(disabledRoot(item)));
}

// A text, or a drawn icon (its name standing for the text), read against its backdrop.
void readText(Scan &scan, QQuickItem *item, bool drawnIcon = false)
{
    const QString text = item->property(drawnIcon ? "name" : "text").toString();
    if (text.trimmed().isEmpty() || scan.decorative.contains(item->objectName()))
        return;
    const qreal opacity = effectiveOpacity(item);
    if (opacity <= 0.01)
        return;
    if (setAside(item, opacity))
        return;
    const QRect box = (shownBox(item).toAlignedRect().adjusted(0, 0, -1, -1) & QRect(QPoint(), scan.picture.size() / scan.dpr))
                          .translated(0, 0);
    // A line its clipping ancestor cuts to a sliver is scrolled away, not shown.
    if (box.width() < 2 || box.height() < 2 || box.height() * 2 < item->height())
        return;
    const QRect pixels(QPoint(int(box.left() * scan.dpr), int(box.top() * scan.dpr)),
                       QPoint(int(box.right() * scan.dpr), int(box.bottom() * scan.dpr)));
    const QColor colour = item->property("color").value<QColor>();
    const QColor under = backdrop(scan.picture, pixels & scan.picture.rect(), colour.rgb());
    const QColor ink = over(colour, colour.alphaF() * opacity, under);
    const QFont font = item->property("font").value<QFont>();
    const qreal px = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
    const bool icon = drawnIcon || font.family() == QLatin1String(AppTheme::kIconFamily);
    const bool large = px >= 24 || (px >= 18.66 && font.weight() >= QFont::Bold);
    const double bound = icon || large ? 3.0 : kReadableContrast;
    const double ratio = contrastRatio(ink, under);
    if (ratio + 1e-9 < bound) {
        scan.failures << QStringLiteral("%1 \"%2\": %3:1 < %4:1 (%5 on %6)")
                             .arg(item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className())
                                                               : item->objectName(),
                                  text.left(40), QString::number(ratio, 'f', 2), QString::number(bound),
                                  ink.name(), under.name());
    }
}

bool isText(const QQuickItem *item)
{
    return item->inherits("QQuickText") || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

// The app's drawn icons stand where glyph icons would and are held to the same bound.
bool isDrawnIcon(const QQuickItem *item)
{
    return item->inherits("TintedSvg") && QByteArray(item->metaObject()->className()).startsWith("DrawnIcon");
}

// The item's box in picture pixels, cut to the picture.
QRect pixelBox(const Scan &scan, const QRectF &sceneBox)
{
    const QRectF scaled(sceneBox.topLeft() * scan.dpr, sceneBox.size() * scan.dpr);
    return scaled.toAlignedRect() & scan.picture.rect();
}

// The pixels wholly inside a box given in picture pixels.
QRect innerPixels(const QRectF &box)
{
    return QRect(QPoint(int(std::ceil(box.left())), int(std::ceil(box.top()))),
                 QPoint(int(std::floor(box.right())) - 1, int(std::floor(box.bottom())) - 1));
}

// The colour most pixels of the band between `outer` and `inner` show,
// leaving out the corners (`corner` pixels square), where a rounded line
// bends into the band.
QColor bandColour(const QImage &picture, const QRect &outer, const QRect &inner, int corner = 0)
{
    ColourTally tally;
    const QRect within = outer & picture.rect();
    corner = std::min(corner, std::min(outer.width(), outer.height()) / 2 - 2);
    for (int y = within.top(); y <= within.bottom(); ++y) {
        const QRgb *row = rowOf(picture, y);
        for (int x = within.left(); x <= within.right(); ++x) {
            // Across what the band surrounds in one step.
            if (inner.contains(x, y)) {
                x = inner.right();
                continue;
            }
            const bool inCorner = (x < outer.left() + corner || x > outer.right() - corner)
                && (y < outer.top() + corner || y > outer.bottom() - corner);
            if (!inCorner)
                tally.add((row ? row[x] : picture.pixel(x, y)) | 0xff000000u);
        }
    }
    const ColourTally::Most most = tally.most([](QRgb) { return true; });
    return most.count > 0 ? QColor::fromRgb(most.colour) : QColor();
}

QString nameAbove(const QQuickItem *item)
{
    for (const QQuickItem *p = item; p; p = p->parentItem()) {
        if (!p->objectName().isEmpty() && p->objectName() != QLatin1String("focusRing"))
            return p->objectName();
    }
    return QString::fromLatin1(item->metaObject()->className());
}

QString ratioLine(double ratio, double bound, const QColor &ink, const QColor &under)
{
    return QStringLiteral("%1:1 < %2:1 (%3 on %4)")
        .arg(QString::number(ratio, 'f', 2), QString::number(bound), ink.name(), under.name());
}

constexpr double kPartContrast = 3.0;
// The least clear space between a ring and the control it stands round.
constexpr qreal kRingGap = 2.0;

// The parts that show a control and its state, by objectName: each must
// stand 3:1 clear of what lies around it, by its fill or its outline.
const QStringList kStateParts = {QStringLiteral("switchTrack"), QStringLiteral("switchKnob"),
                                 QStringLiteral("sliderHandle")};

void readPart(Scan &scan, QQuickItem *item)
{
    const qreal opacity = effectiveOpacity(item);
    if (!item->isEnabled() || opacity <= 0.01)
        return;
    const QRect box = pixelBox(scan, shownBox(item));
    if (box.width() < 2 || box.height() < 2)
        return;
    const int band = std::max(1, int(std::lround(2 * scan.dpr)));
    const QColor around = bandColour(scan.picture, box.adjusted(-band, -band, band, band), box);
    if (!around.isValid())
        return;
    const QColor fill = item->property("color").value<QColor>();
    const QColor fillSeen = over(fill, fill.alphaF() * opacity, around);
    double best = contrastRatio(fillSeen, around);
    QColor shown = fillSeen;
    // The outline, as painted: the pixel just inside the part's left edge at
    // half its height (a Rectangle's border reads as set even when unset).
    const QPoint edge(box.left() + std::max(1, int(std::lround(scan.dpr))), box.center().y());
    if (scan.picture.rect().contains(edge)) {
        const QColor line = QColor::fromRgb(scan.picture.pixel(edge));
        if (contrastRatio(line, around) > best) {
            best = contrastRatio(line, around);
            shown = line;
        }
    }
    if (best + 1e-9 < kPartContrast)
        scan.failures << QStringLiteral("%1 %2: ").arg(nameAbove(item->parentItem()), item->objectName())
                             + ratioLine(best, kPartContrast, shown, around);
}

// A focus ring reads 3:1 against what lies on either side of its line, and
// against its control's own colour unless it stands clear of the control;
// standing outside, it keeps 2 pixels of clear space from the control, and
// it never crosses a text.
void readRing(Scan &scan, QQuickItem *ring, QQuickItem *root)
{
    const qreal opacity = effectiveOpacity(ring);
    QObject *border = ring->property("border").value<QObject *>();
    if (opacity <= 0.01 || !border)
        return;
    const qreal width = border->property("width").toReal();
    const QRectF outerScene = ring->mapRectToScene(ring->boundingRect());
    const QRectF innerScene = outerScene.adjusted(width, width, -width, -width);
    const QString name = nameAbove(ring->parentItem()) + QStringLiteral(" ring");
    const int band = std::max(1, int(std::lround(2 * scan.dpr)));
    const QRect outer = pixelBox(scan, outerScene);
    const QRect inner = innerPixels(QRectF(innerScene.topLeft() * scan.dpr, innerScene.size() * scan.dpr))
                        & scan.picture.rect();
    if (outer.width() < 4 || outer.height() < 4 || inner.width() < 4 || inner.height() < 4)
        return;
    const QColor line = border->property("color").value<QColor>();
    const int radius = int(std::ceil(ring->property("radius").toReal() * scan.dpr));
    const QColor outside = bandColour(scan.picture, outer.adjusted(-band, -band, band, band), outer, radius + band);
    // The pixel rows right at the line's inner edge.
    const int edge = std::max(1, int(std::lround(scan.dpr)));
    const QColor inside = bandColour(scan.picture, inner, inner.adjusted(edge, edge, -edge, -edge), radius);
    const auto check = [&](const QColor &under, const QString &what) {
        if (!under.isValid())
            return;
        const QColor ink = over(line, line.alphaF() * opacity, under);
        const double ratio = contrastRatio(ink, under);
        if (ratio + 1e-9 < kPartContrast)
            scan.failures << QStringLiteral("%1 against %2: ").arg(name, what) + ratioLine(ratio, kPartContrast, ink, under);
    };
    check(outside, QStringLiteral("the page"));
    check(inside, QStringLiteral("what it rings"));

    QQuickItem *control = ring->parentItem();
    if (control) {
        const QRectF controlScene = control->mapRectToScene(QRectF(0, 0, control->width(), control->height()));
        const qreal gap = std::min({controlScene.left() - innerScene.left(), controlScene.top() - innerScene.top(),
                                    innerScene.right() - controlScene.right(),
                                    innerScene.bottom() - controlScene.bottom()});
        if (gap >= 0 && gap + 1e-6 < kRingGap)
            scan.failures << QStringLiteral("%1 stands %2 px from its control, less than %3 px")
                                 .arg(name, QString::number(gap), QString::number(kRingGap));
        if (gap < kRingGap) {
            const QRect controlBox = pixelBox(scan, controlScene);
            const QColor own = controlBox.isEmpty() ? QColor() : backdrop(scan.picture, controlBox, line.rgb());
            check(own, QStringLiteral("its control"));
        }
    }

    // Any text the ring's line crosses.
    const std::function<void(QQuickItem *)> texts = [&](QQuickItem *item) {
        if (!item->isVisible() || item->opacity() <= 0)
            return;
        if (isText(item) && !item->property("text").toString().trimmed().isEmpty()
            && !setAside(item, effectiveOpacity(item))) {
            const QRectF box = shownBox(item);
            if (box.intersects(outerScene) && !innerScene.contains(box))
                scan.failures << QStringLiteral("%1 touches the text \"%2\"")
                                     .arg(name, item->property("text").toString().left(40));
        }
        for (QQuickItem *child : item->childItems())
            texts(child);
    };
    texts(root);
}

void walk(Scan &scan, QQuickItem *item, QQuickItem *top)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    if (isText(item))
        readText(scan, item);
    else if (isDrawnIcon(item))
        readText(scan, item, true);
    else if (item->objectName() == QLatin1String("focusRing"))
        readRing(scan, item, top);
    else if (kStateParts.contains(item->objectName()))
        readPart(scan, item);
    for (QQuickItem *child : item->childItems())
        walk(scan, child, top);
}

// A popup's dimmer shows: its items are what can be read.
QQuickItem *modalLayer(QQuickItem *root)
{
    QQuickWindow *window = root->window();
    if (!window)
        return nullptr;
    for (QQuickItem *child : window->contentItem()->childItems()) {
        if (!child->inherits("QQuickOverlay"))
            continue;
        for (QQuickItem *layer : child->childItems()) {
            if (layer->isVisible() && layer->opacity() > 0 && layer->width() >= child->width()
                && layer->height() >= child->height())
                return child;
        }
    }
    return nullptr;
}
// The theme singleton of the engine that made the view, if it has one.
TamselTheme *viewTheme(QQuickItem *root)
{
    QQmlEngine *engine = qmlEngine(root);
    if (!engine) {
        if (auto *view = qobject_cast<QQuickView *>(root->window()))
            engine = view->engine();
    }
    const int type = qmlTypeId("Tamsel", 1, 0, "TamselTheme");
    return engine && type >= 0 ? engine->singletonInstance<TamselTheme *>(type) : nullptr;
}

const QString kNeverStill = QStringLiteral("the picture never held still");

// The picture once two grabs in a row agree (a theme change animates); a
// null image when they never did.
QImage still(const std::function<QImage()> &grab)
{
    QImage image;
    QImage previous;
    const bool held = lookUntil(
        [&] {
            previous = std::exchange(image, grab());
            return !image.isNull() && image == previous;
        },
        20000, 40);
    return held ? image : QImage();
}

// What is unreadable in the still picture, or that it never held still.
QStringList unreadableWhenStill(QQuickItem *root, const std::function<QImage()> &grab, const QStringList &decorative)
{
    const QImage picture = still(grab);
    return picture.isNull() ? QStringList{kNeverStill} : unreadableTexts(root, picture, decorative);
}
} // namespace

QStringList unreadableTexts(QQuickItem *root, const QImage &picture, const QStringList &decorative)
{
    if (!root || picture.isNull())
        return {QStringLiteral("nothing to read")};
    const qreal dpr = root->window() ? root->window()->effectiveDevicePixelRatio() : 1.0;
    Scan scan{picture, decorative, dpr, {}};
    QQuickItem *top = modalLayer(root);
    if (!top)
        top = root->window() ? root->window()->contentItem() : root;
    walk(scan, top, top);
    return scan.failures;
}

QStringList unreadableTextsInEveryTheme(ThemeProvider &theme, QQuickItem *root, const std::function<QImage()> &grab,
                                        const QStringList &decorative,
                                        const std::function<void(TamselPalette, ThemeMode)> &seen)
{
    const TamselPalette palette = theme.palette();
    const ThemeMode mode = theme.mode();
    // The view's theme jumps to each colour set instead of animating to it,
    // so one look after the switch shows it.
    QPointer<TamselTheme> shown = viewTheme(root);
    const int transitionMs = shown ? shown->transitionMs() : 0;
    if (shown)
        shown->setTransitionMs(0);
    QStringList failures;
    // Each switch restyles the whole view: the modes go light-dark, then
    // dark-light, so that each combination after the first changes one thing.
    bool darkFirst = false;
    for (TamselPalette each :
         {TamselPalette::classic, TamselPalette::current, TamselPalette::ocean, TamselPalette::earth}) {
        if (theme.palette() != each)
            theme.setPalette(each);
        for (ThemeMode eachMode : darkFirst ? std::array{ThemeMode::dark, ThemeMode::light}
                                            : std::array{ThemeMode::light, ThemeMode::dark}) {
            if (theme.mode() != eachMode)
                theme.setMode(eachMode);
            if (seen)
                seen(each, eachMode);
            QStringList lines = shown ? unreadableTexts(root, grab(), decorative)
                                      : unreadableWhenStill(root, grab, decorative);
            // Something of the view's own (a colour behaviour) may still be on
            // its way: only a still picture fails.
            if (!lines.isEmpty() && shown)
                lines = unreadableWhenStill(root, grab, decorative);
            const QString where = paletteStoredName(each) + QLatin1Char(' ') + themeModeName(eachMode) + QStringLiteral(": ");
            for (const QString &line : std::as_const(lines))
                failures << where + line;
        }
        darkFirst = !darkFirst;
    }
    if (theme.palette() != palette)
        theme.setPalette(palette);
    if (theme.mode() != mode)
        theme.setMode(mode);
    if (shown) {
        grab();
        shown->setTransitionMs(transitionMs);
    } else if (still(grab).isNull()) {
        failures << QStringLiteral("back in the first theme: ") + kNeverStill;
    }
    return failures;
}
