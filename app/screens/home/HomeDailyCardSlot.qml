import QtQuick
import Tamsel

// Today's challenge, compact on the dashboard.
Item {
    id: dailySlot
    required property HomeScreenState home
    required property SnackBarQueue queue
    property bool compact: false
    objectName: "home_daily_card_slot"
    implicitHeight: dailyCard.implicitHeight
    DailyChallengeCard {
        id: dailyCard
        width: dailySlot.width
        compact: dailySlot.compact
        snacks: dailySlot.queue
        link: dailySlot.home.daily
        feedbackLink: dailySlot.home.questionFeedback
    }
}
