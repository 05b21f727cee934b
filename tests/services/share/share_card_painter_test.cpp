/*
 * Pins down the colours, text cuts, labels and size of the share cards. Palettes and text helpers
 * are compared with fixed values, while painted cards first go through a PNG encode and decode, so
 * their size is judged on what a reader of the file gets. A copy of each encoded card is left in
 * the build folder for viewing. The colour and streak checks compare images straight from the
 * painter.
 */
#include "services/share/card_palette.h"
#include "services/share/share_card_painter.h"

#include "services/storage/asset_store.h"

#include <QBuffer>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// The folder hangs below TAMSEL_BUILD_DIR. mkpath() creates missing parents too and succeeds when
// the folder already exists, so repeated calls are fine.
QString screenshotDir()
{
    const QString dir = qEnvironmentVariable("TAMSEL_BUILD_DIR") + QStringLiteral("/tests/screenshots");
    QDir().mkpath(dir);
    return dir;
}

QByteArray brand()
{
    return AssetStore(AssetStore::libraryAssetsFolder()).load(QStringLiteral("assets/branding/tamsel.svg"));
}

// Encoded and read back as a share writes it.
QImage throughPng(const QImage &image, const QString &name)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    // This copy is only for looking at; the size check reads the bytes encoded in memory.
    image.save(screenshotDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
    return QImage::fromData(png, "PNG");
}

} // namespace

TEST(CardPalette, ThePaletteFollowsTheContent)
{
    // Fixed pairs of content and palette index. A change to the hash, or to the number or order of
    // palettes, would recolour existing cards and shows up here.
    const struct {
        const char *content;
        int palette;
    } cases[] = {{"5/5", 0}, {"4/5", 1}, {"3/5", 1}, {"0/5", 3}, {"10/10", 3}, {"abc", 3}, {"", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(CardPalette::forContent(QString::fromUtf8(c.content)).index, c.palette);
    }
    EXPECT_EQ(CardPalette::contentHash(QString()), 1u);
    const CardPalette a = CardPalette::forContent(QStringLiteral("Lentils are legumes."));
    const CardPalette b = CardPalette::forContent(QStringLiteral("Lentils are legumes."));
    EXPECT_EQ(a.index, b.index);
    EXPECT_EQ(a.accent, b.accent);
    // rgba() packs AARRGGBB: alpha 0x3C (60 of 255), red 0xAA, green 0x70, blue 0x20.
    EXPECT_EQ(CardPalette::at(2).pillFill.rgba(), 0x3CAA7020u);
}

TEST(ShareCards, CutsKeepSurrogatePairsWhole)
{
    // The limit is inclusive and counts the dots: 280 units stay as they are, 281 become 277 plus
    // three dots, again 280.
    const QString exact(280, QLatin1Char('a'));
    EXPECT_EQ(ShareCards::cutWithEllipsis(exact, 280), exact);
    const QString longer(281, QLatin1Char('a'));
    EXPECT_EQ(ShareCards::cutWithEllipsis(longer, 280), QString(277, QLatin1Char('a')) + QStringLiteral("..."));
    // An emoji whose two code units straddle the cut at 277 goes whole.
    const QString emoji = QString(276, QLatin1Char('a')) + QStringLiteral("🌱") + QString(10, QLatin1Char('b'));
    const QString cut = ShareCards::cutWithEllipsis(emoji, 280);
    EXPECT_EQ(cut, QString(276, QLatin1Char('a')) + QStringLiteral("..."));
    // The unit at size() - 4 is the last one before the dots. The result has 279 units here, one
    // below the limit, because the whole pair was dropped.
    EXPECT_FALSE(cut.at(cut.size() - 4).isHighSurrogate());
    // Ending exactly after the pair keeps it.
    const QString fits = QString(275, QLatin1Char('a')) + QStringLiteral("🌱") + QString(10, QLatin1Char('b'));
    EXPECT_EQ(ShareCards::cutWithEllipsis(fits, 280), QString(275, QLatin1Char('a')) + QStringLiteral("🌱..."));
}

TEST(ShareCards, LabelsAndPercent)
{
    EXPECT_EQ(ShareCards::categoryLabel(QStringLiteral("history")), QStringLiteral("FOOD HISTORY"));
    EXPECT_EQ(ShareCards::categoryLabel(QStringLiteral("people")), QStringLiteral("PEOPLE & ANIMALS"));
    // This key has no wording of its own, so it comes out in upper case with its underscore kept.
    EXPECT_EQ(ShareCards::categoryLabel(QStringLiteral("latest_discoveries")), QStringLiteral("LATEST_DISCOVERIES"));
    EXPECT_EQ(ShareCards::percentOf(2, 3), 67);
    EXPECT_EQ(ShareCards::percentOf(1, 8), 13); // 12.5 rounds up
    EXPECT_EQ(ShareCards::percentOf(0, 0), 0);
}

TEST(ShareCards, BothCardsAreExactly1080By1350ForShortAndLongTexts)
{
    // The phrase has 60 characters, so twelve of them and two surrogate pairs make 724 code units.
    const QString longText = QString(QStringLiteral("Fermented soybeans were a staple long before refrigeration. ")).repeated(12)
        + QStringLiteral("🌱🌱");
    const struct {
        const char *name;
        QImage image;
    } cards[] = {
        {"share_score_card_short", ShareCards::paint(ScoreShareCard{7, 7, QStringLiteral("Bean Counter"), 3}, brand())},
        {"share_score_card_long",
            ShareCards::paint(ScoreShareCard{0, 0, QStringLiteral("Level 99 Vegan Guru and a much longer title"), 0}, brand())},
        {"share_fact_card_short",
            ShareCards::paint(FactShareCard{QStringLiteral("Is tofu made from soybeans?"),
                QStringLiteral("Yes: tofu is curdled soy milk, pressed into blocks."), QStringLiteral("Soy Foods Handbook"),
                QStringLiteral("ingredients")}, brand())},
        {"share_fact_card_long",
            ShareCards::paint(FactShareCard{longText, longText, longText, QStringLiteral("latest_discoveries")}, brand())},
    };
    for (const auto &card : cards) {
        SCOPED_TRACE(card.name);
        const QImage read = throughPng(card.image, QString::fromLatin1(card.name));
        EXPECT_EQ(read.size(), QSize(1080, 1350));
    }
    // The same content gets the same colours: background, border and ring.
    const QImage again = ShareCards::paint(ScoreShareCard{7, 7, QStringLiteral("Bean Counter"), 3}, brand());
    for (const QPoint at : {QPoint(540, 300), QPoint(1, 675), QPoint(540, 1000), QPoint(540 - 221, 300 + 230)})
        EXPECT_EQ(again.pixel(at), cards[0].image.pixel(at)) << at.x() << "," << at.y();
    // The streak row is there only with a streak: the area below the title differs.
    const QImage noStreak = ShareCards::paint(ScoreShareCard{7, 7, QStringLiteral("Bean Counter"), 0}, brand());
    // The two cards differ only in the streak, 3 against 0, so a difference between the images
    // comes from it.
    EXPECT_NE(noStreak, cards[0].image);
}
