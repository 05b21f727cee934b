#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// The two share pictures, painted off screen at one pixel per logical pixel
// under fixed conditions (no user text scale, no dark mode), so a card is
// always exactly 1080 by 1350 pixels and looks the same everywhere.
struct ScoreShareCard {
    int score = 0;
    int total = 0;
    QString title;
    int currentStreak = 0;
};

struct FactShareCard {
    QString questionText;
    QString explanation;
    QString dataSource;
    QString category;
};

namespace ShareCards {
inline constexpr int kWidth = 1080;
inline constexpr int kHeight = 1350;
inline constexpr int kExplanationLimit = 280;

// Score / total × 100 rounded half away from zero; 0 without questions.
int percentOf(int score, int total);
// The category label a fact card shows for a category key.
QString categoryLabel(const QString &key);
// `text` cut to `limit` UTF-16 code units: the first limit − 3 and "...",
// one unit shorter where the cut would split a surrogate pair.
QString cutWithEllipsis(const QString &text, int limit);

// `brandSvg` is the brand mark's vector image; none leaves its place empty.
QImage paint(const ScoreShareCard &card, const QByteArray &brandSvg);
QImage paint(const FactShareCard &card, const QByteArray &brandSvg);
} // namespace ShareCards
