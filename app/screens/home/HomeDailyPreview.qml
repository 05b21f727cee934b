import QtQuick
import Tamsel

// Today's question, from the home screen's state.
DailyPreviewTile {
    id: preview
    required property HomeScreenState home
    objectName: "home_daily_preview"
    questionText: preview.home.dailyPreviewText
    done: preview.home.dailyDone
}
