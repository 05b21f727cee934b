#pragma once

#include <QObject>
#include <qqmlregistration.h>

// The kit's fixed measures in logical pixels: one spacing scale, the corner
// radii, the paddings of the padded widgets and a few control sizes. Views
// read them as TamselTheme.metrics instead of writing numbers.
struct ThemeMetrics {
    Q_GADGET
    QML_VALUE_TYPE(themeMetrics)
    Q_PROPERTY(qreal spacingXS MEMBER spacingXS CONSTANT)
    Q_PROPERTY(qreal spacingS MEMBER spacingS CONSTANT)
    Q_PROPERTY(qreal spacingM MEMBER spacingM CONSTANT)
    Q_PROPERTY(qreal spacingL MEMBER spacingL CONSTANT)
    Q_PROPERTY(qreal spacingXL MEMBER spacingXL CONSTANT)
    Q_PROPERTY(qreal spacingXXL MEMBER spacingXXL CONSTANT)
    Q_PROPERTY(qreal radiusS MEMBER radiusS CONSTANT)
    Q_PROPERTY(qreal radiusM MEMBER radiusM CONSTANT)
    Q_PROPERTY(qreal radiusL MEMBER radiusL CONSTANT)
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
    Q_PROPERTY(qreal sheetMaxWidth MEMBER sheetMaxWidth CONSTANT)
    Q_PROPERTY(qreal snackBarMaxWidth MEMBER snackBarMaxWidth CONSTANT)
    Q_PROPERTY(qreal snackBarMinHeight MEMBER snackBarMinHeight CONSTANT)
public:
    qreal spacingXS = 4;
    qreal spacingS = 8;
    qreal spacingM = 12;
    qreal spacingL = 16;
    qreal spacingXL = 20;
    qreal spacingXXL = 24;

    qreal radiusS = 8;   // swatches, small tiles
    qreal radiusM = 12;  // snack bar
    qreal radiusL = 20;  // buttons (cards take the theme's cardRadius)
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
    qreal sheetMaxWidth = 640;
    qreal snackBarMaxWidth = 560;
    qreal snackBarMinHeight = 48;
};

Q_DECLARE_METATYPE(ThemeMetrics)
