#pragma once

#include <QObject>
#include <qqmlregistration.h>

// The kit's fixed measures in logical pixels: one spacing scale, the corner
// radii, the paddings of the padded widgets, a few control sizes and the type
// ramp. Views read them as TamselTheme.metrics instead of writing numbers.
struct ThemeMetrics {
    Q_GADGET
    QML_VALUE_TYPE(themeMetrics)
    Q_PROPERTY(qreal spacingXXS MEMBER spacingXXS CONSTANT)
    Q_PROPERTY(qreal spacingXS MEMBER spacingXS CONSTANT)
    Q_PROPERTY(qreal spacingXSPlus MEMBER spacingXSPlus CONSTANT)
    Q_PROPERTY(qreal spacingS MEMBER spacingS CONSTANT)
    Q_PROPERTY(qreal spacingSPlus MEMBER spacingSPlus CONSTANT)
    Q_PROPERTY(qreal spacingM MEMBER spacingM CONSTANT)
    Q_PROPERTY(qreal spacingL MEMBER spacingL CONSTANT)
    Q_PROPERTY(qreal spacingXL MEMBER spacingXL CONSTANT)
    Q_PROPERTY(qreal spacingXXL MEMBER spacingXXL CONSTANT)
    Q_PROPERTY(qreal spacingXXLPlus MEMBER spacingXXLPlus CONSTANT)
    Q_PROPERTY(qreal spacingXXXL MEMBER spacingXXXL CONSTANT)
    Q_PROPERTY(qreal spacingXXXXL MEMBER spacingXXXXL CONSTANT)
    Q_PROPERTY(qreal spacingXXXXXL MEMBER spacingXXXXXL CONSTANT)
    Q_PROPERTY(qreal radiusXXS MEMBER radiusXXS CONSTANT)
    Q_PROPERTY(qreal radiusTrack MEMBER radiusTrack CONSTANT)
    Q_PROPERTY(qreal radiusXS MEMBER radiusXS CONSTANT)
    Q_PROPERTY(qreal radiusS MEMBER radiusS CONSTANT)
    Q_PROPERTY(qreal radiusM MEMBER radiusM CONSTANT)
    Q_PROPERTY(qreal radiusMPlus MEMBER radiusMPlus CONSTANT)
    Q_PROPERTY(qreal radiusTile MEMBER radiusTile CONSTANT)
    Q_PROPERTY(qreal radiusTilePlus MEMBER radiusTilePlus CONSTANT)
    Q_PROPERTY(qreal radiusL MEMBER radiusL CONSTANT)
    Q_PROPERTY(qreal radiusCard MEMBER radiusCard CONSTANT)
    Q_PROPERTY(qreal radiusXL MEMBER radiusXL CONSTANT)
    Q_PROPERTY(qreal paddingPage MEMBER paddingPage CONSTANT)
    Q_PROPERTY(qreal paddingCard MEMBER paddingCard CONSTANT)
    Q_PROPERTY(qreal paddingSheet MEMBER paddingSheet CONSTANT)
    Q_PROPERTY(qreal paddingButtonX MEMBER paddingButtonX CONSTANT)
    Q_PROPERTY(qreal paddingButtonY MEMBER paddingButtonY CONSTANT)
    Q_PROPERTY(qreal paddingElevatedButtonX MEMBER paddingElevatedButtonX CONSTANT)
    Q_PROPERTY(qreal paddingElevatedButtonY MEMBER paddingElevatedButtonY CONSTANT)
    Q_PROPERTY(qreal paddingTextButtonX MEMBER paddingTextButtonX CONSTANT)
    Q_PROPERTY(qreal paddingChipX MEMBER paddingChipX CONSTANT)
    Q_PROPERTY(qreal paddingChipY MEMBER paddingChipY CONSTANT)
    Q_PROPERTY(qreal buttonHeight MEMBER buttonHeight CONSTANT)
    Q_PROPERTY(qreal buttonMinWidth MEMBER buttonMinWidth CONSTANT)
    Q_PROPERTY(qreal chipHeight MEMBER chipHeight CONSTANT)
    Q_PROPERTY(qreal appBarHeight MEMBER appBarHeight CONSTANT)
    Q_PROPERTY(qreal touchTarget MEMBER touchTarget CONSTANT)
    Q_PROPERTY(qreal iconSize MEMBER iconSize CONSTANT)
    Q_PROPERTY(qreal focusRingWidth MEMBER focusRingWidth CONSTANT)
    Q_PROPERTY(qreal glowWidth MEMBER glowWidth CONSTANT)
    Q_PROPERTY(qreal sheetMaxWidth MEMBER sheetMaxWidth CONSTANT)
    Q_PROPERTY(qreal readingWidth MEMBER readingWidth CONSTANT)
    Q_PROPERTY(qreal snackBarMaxWidth MEMBER snackBarMaxWidth CONSTANT)
    Q_PROPERTY(qreal snackBarMinHeight MEMBER snackBarMinHeight CONSTANT)
    Q_PROPERTY(qreal shadowOffsetS MEMBER shadowOffsetS CONSTANT)
    Q_PROPERTY(qreal shadowOffsetM MEMBER shadowOffsetM CONSTANT)
    Q_PROPERTY(qreal sheetHandleMargin MEMBER sheetHandleMargin CONSTANT)
    Q_PROPERTY(qreal fontTiny MEMBER fontTiny CONSTANT)
    Q_PROPERTY(qreal fontSmall MEMBER fontSmall CONSTANT)
    Q_PROPERTY(qreal fontCaption MEMBER fontCaption CONSTANT)
    Q_PROPERTY(qreal fontBody MEMBER fontBody CONSTANT)
    Q_PROPERTY(qreal fontBodyPlus MEMBER fontBodyPlus CONSTANT)
    Q_PROPERTY(qreal fontLead MEMBER fontLead CONSTANT)
    Q_PROPERTY(qreal fontLeadPlus MEMBER fontLeadPlus CONSTANT)
    Q_PROPERTY(qreal fontSubtitle MEMBER fontSubtitle CONSTANT)
    Q_PROPERTY(qreal fontSubtitlePlus MEMBER fontSubtitlePlus CONSTANT)
    Q_PROPERTY(qreal fontTitle MEMBER fontTitle CONSTANT)
    Q_PROPERTY(qreal fontTitlePlus MEMBER fontTitlePlus CONSTANT)
    Q_PROPERTY(qreal fontHeadlineSmall MEMBER fontHeadlineSmall CONSTANT)
    Q_PROPERTY(qreal fontHeadlineMedium MEMBER fontHeadlineMedium CONSTANT)
    Q_PROPERTY(qreal fontHeadline MEMBER fontHeadline CONSTANT)
    Q_PROPERTY(qreal fontNumeralSmall MEMBER fontNumeralSmall CONSTANT)
    Q_PROPERTY(qreal fontNumeral MEMBER fontNumeral CONSTANT)
    Q_PROPERTY(qreal fontDisplay MEMBER fontDisplay CONSTANT)
    Q_PROPERTY(qreal fontDisplayPlus MEMBER fontDisplayPlus CONSTANT)
    Q_PROPERTY(qreal fontHero MEMBER fontHero CONSTANT)
    Q_PROPERTY(qreal fontHeroLarge MEMBER fontHeroLarge CONSTANT)
    Q_PROPERTY(qreal letterSpacingWide MEMBER letterSpacingWide CONSTANT)
public:
    // One spacing scale; the "Plus" steps sit between their neighbours.
    qreal spacingXXS = 2;
    qreal spacingXS = 4;
    qreal spacingXSPlus = 6;
    qreal spacingS = 8;
    qreal spacingSPlus = 10;
    qreal spacingM = 12;
    qreal spacingL = 16;
    qreal spacingXL = 20;
    qreal spacingXXL = 24;
    qreal spacingXXLPlus = 28;
    qreal spacingXXXL = 32;
    qreal spacingXXXXL = 40;
    qreal spacingXXXXXL = 64; // the side margins of a wide welcome page

    // A pill or a dot takes half its height instead.
    qreal radiusXXS = 2;
    qreal radiusTrack = 3; // slider and zone tracks
    qreal radiusXS = 4;
    qreal radiusS = 8;   // swatches, small tiles
    qreal radiusM = 12;  // snack bar
    qreal radiusMPlus = 14;
    qreal radiusTile = 16; // home tiles, banners
    qreal radiusTilePlus = 18; // the tall answer buttons of a survival run
    qreal radiusL = 20;  // buttons
    qreal radiusCard = 20;
    qreal radiusXL = 24; // the top of a sheet

    qreal paddingPage = 24;
    qreal paddingCard = 20;
    qreal paddingSheet = 24;
    qreal paddingButtonX = 24;
    qreal paddingButtonY = 10;
    qreal paddingElevatedButtonX = 32;
    qreal paddingElevatedButtonY = 16;
    qreal paddingTextButtonX = 12;
    qreal paddingChipX = 14;
    qreal paddingChipY = 7;

    qreal buttonHeight = 40;
    qreal buttonMinWidth = 64;
    qreal chipHeight = 32;
    qreal appBarHeight = 56;
    qreal touchTarget = 44;
    qreal iconSize = 24;
    qreal focusRingWidth = 2;
    // The ring of light around a right answer's tile, drawn outside it.
    qreal glowWidth = 3;
    qreal sheetMaxWidth = 640;
    // The widest column a reading page (statistics, You, settings, summary)
    // fills; on wider windows it stands centred.
    qreal readingWidth = 840;
    qreal snackBarMaxWidth = 560;
    qreal snackBarMinHeight = 48;
    // How far a raised button's and a card's shade falls below it.
    qreal shadowOffsetS = 2;
    qreal shadowOffsetM = 3;
    qreal sheetHandleMargin = 10;

    // The type ramp, in pixels before the text scale. TamselText's roles
    // take Display, Headline, Title, Subtitle, Body and Caption; the other
    // steps are for text a view sizes itself.
    qreal fontTiny = 11;
    qreal fontSmall = 12;
    qreal fontCaption = 13;
    qreal fontBody = 14;
    qreal fontBodyPlus = 15;
    qreal fontLead = 16;
    qreal fontLeadPlus = 17;
    qreal fontSubtitle = 18;
    qreal fontSubtitlePlus = 19;
    qreal fontTitle = 20;
    qreal fontTitlePlus = 22;
    qreal fontHeadlineSmall = 24;
    qreal fontHeadlineMedium = 26;
    qreal fontHeadline = 28;
    qreal fontNumeralSmall = 32;
    qreal fontNumeral = 36;
    qreal fontDisplay = 40;
    qreal fontDisplayPlus = 45;
    qreal fontHero = 48;
    qreal fontHeroLarge = 60;
    qreal letterSpacingWide = 1.4;
};

Q_DECLARE_METATYPE(ThemeMetrics)
