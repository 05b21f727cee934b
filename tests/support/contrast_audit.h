#pragma once

#include <QImage>
#include <QQuickItem>
#include <QStringList>

#include <functional>

class ThemeProvider;

// Reads every text a person can see in a picture of the window the way a
// contrast checker would: the text's colour (with its opacity) against the
// colour most of its painted box shows. Small text needs 4.5:1, large text
// (24 px, or 18.66 px bold) and icons (glyphs and drawn ones) 3:1. Disabled controls and the
// listed objectNames (decorative text) are left out; while a modal sheet
// dims the page, only the sheet's text is read.
// Each failure is one line naming the text, its ratio and both colours.
QStringList unreadableTexts(QQuickItem *root, const QImage &picture, const QStringList &decorative = {});

// The same in each of the eight palette and mode combinations; the lines
// name the combination. The view's theme switches without its transition,
// so each combination takes one grab (a text that fails is read again once
// two grabs agree). Leaves the palette and mode as they were.
QStringList unreadableTextsInEveryTheme(ThemeProvider &theme, QQuickItem *root, const std::function<QImage()> &grab,
                                        const QStringList &decorative = {});
