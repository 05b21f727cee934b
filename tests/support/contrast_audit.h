#pragma once

#include "theme/tamsel_palette.h"
#include "theme/theme_provider.h"

#include <QImage>
#include <QQuickItem>
#include <QStringList>

#include <functional>

class ThemeProvider;

// Reads a picture of the window the way a contrast checker would.
// - Every text a person can see: its colour (with its opacity) against the
//   colour most of its painted box shows. Small text needs 4.5:1, large text
//   (24 px, or 18.66 px bold) and icons (glyphs and drawn ones) 3:1. A disabled control drawn
//   faded is inactive and left out; one drawn at full strength is read. The
//   listed objectNames (decorative text) are left out.
// - The parts that show a control's state (objectNames "switchTrack",
//   "switchKnob", "sliderHandle"): 3:1 against what lies around them, by
//   their fill or their outline.
// - A shown focus ring (objectName "focusRing"): 3:1 against the colours on
//   either side of its line, and against its control's colour unless it
//   stands 2 pixels clear of the control; a ring standing outside keeps
//   those 2 pixels, and no ring crosses a text.
// While a modal layer dims the page, only the layer is read.
// Each failure is one line naming the item, its ratio and both colours.
QStringList unreadableTexts(QQuickItem *root, const QImage &picture, const QStringList &decorative = {});

// The same in each of the eight palette and mode combinations; the lines
// name the combination. The view's theme switches without its transition,
// so each combination takes one grab (a text that fails is read again once
// two grabs agree). `shown`, when given, is called in each combination
// before it is read (a picture of it saved on the way). Leaves the palette
// and mode as they were.
QStringList unreadableTextsInEveryTheme(ThemeProvider &theme, QQuickItem *root, const std::function<QImage()> &grab,
                                        const QStringList &decorative = {},
                                        const std::function<void(TamselPalette, ThemeMode)> &shown = {});
