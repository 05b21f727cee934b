import QtQuick
import Tamsel

// Shopping Trainer, and Weak Spots beside or below it while anything was missed.
Item {
    id: pair
    required property HomeScreenState home
    signal shoppingRequested()
    signal weakSpotsRequested()
    readonly property bool hasSecond: pair.home.weakSpotCount >= 1
    readonly property bool sideBySide: hasSecond && width >= 308
    // Side by side the two are as high as the taller one.
    readonly property real rowHeight: Math.max(shopping.implicitHeight, weak.implicitHeight)
    implicitHeight: !hasSecond ? shopping.implicitHeight
                               : sideBySide ? rowHeight : shopping.implicitHeight + 12 + weak.implicitHeight
    HomeModeTile {
        id: shopping
        objectName: "home_shopping_trainer"
        width: pair.sideBySide ? (pair.width - 12) / 2 : pair.width
        height: pair.sideBySide ? pair.rowHeight : implicitHeight
        iconName: "shopping_basket"
        title: "Shopping Trainer"
        subtitle: "Spot hidden animal ingredients"
        onTapped: pair.shoppingRequested()
    }
    HomeModeTile {
        id: weak
        objectName: "home_weak_spots"
        visible: pair.hasSecond
        x: pair.sideBySide ? shopping.width + 12 : 0
        y: pair.sideBySide ? 0 : shopping.height + 12
        width: shopping.width
        height: pair.sideBySide ? pair.rowHeight : implicitHeight
        iconName: "refresh"
        title: "Weak Spots"
        subtitle: "Retry what you got wrong"
        badge: String(pair.home.weakSpotCount)
        highlighted: true
        onTapped: pair.weakSpotsRequested()
    }
}
