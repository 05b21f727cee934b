#pragma once

#include <QColor>
#include <QString>

// One of four dark colour sets for a share card, picked from the card's
// content so that the same content always gets the same colours.
struct CardPalette {
    int index = 0;
    QColor top;
    QColor bottom;
    QColor accent;
    QColor body;
    QColor secondary;
    QColor border;
    QColor pillFill;
    QColor pillBorder;

    static CardPalette forContent(const QString &content);
    static CardPalette at(int index);
    // Jenkins' one-at-a-time hash over UTF-16 code units, low 30 bits, never 0.
    static quint32 contentHash(const QString &content);
};
