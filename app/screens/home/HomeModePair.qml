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
    implicitHeight: sideBySide || !hasSecond ? shopping.implicitHeight
                                             : shopping.implicitHeight + 12 + weak.implicitHeight
    HomeModeTile {
        id: shopping
        objectName: "home_shopping_trainer"
        width: pair.sideBySide ? (pair.width - 12) / 2 : pair.width
        height: implicitHeight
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
        height: implicitHeight
        iconName: "refresh"
        title: "Weak Spots"
        subtitle: "Retry what you got wrong"
        badge: String(pair.home.weakSpotCount)
        highlighted: true
        onTapped: pair.weakSpotsRequested()
    }
}
