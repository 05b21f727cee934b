import QtQuick
import Tamsel

// The hero card over the home screen's state.
HomeHeroCard {
    id: heroCard
    required property HomeScreenState home
    objectName: "home_hero"
    info: heroCard.home.hero
}
