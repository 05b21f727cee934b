import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// The live room page: hosting or joining by code, the lobby, the five
// questions and the result, one view per phase of the room, cross-faded.
// Every button starts one room operation; what comes of it arrives as the
// state's next phase.
Rectangle {
    id: page
    objectName: "roomQuizScreen"
    readonly property bool onStack: page.StackView.index > 0
    color: TamselTheme.tms.background
    Accessible.role: Accessible.Pane
    Accessible.name: "Live room"

    SnackBarQueue { id: snacks }
    RoomQuizScreenState {
        id: roomState
        objectName: "roomState"
        snackBars: snacks
        onPhaseChanged: page.showPhase()
    }

    // Leaving the page leaves the room.
    StackView.onRemoved: roomState.leave()

    function componentFor(phase) {
        switch (phase) {
        case RoomQuizScreenState.Connecting: return connectingView
        case RoomQuizScreenState.Lobby: return lobbyView
        case RoomQuizScreenState.Question: return questionView
        case RoomQuizScreenState.Finished: return finishedView
        case RoomQuizScreenState.Unavailable: return unavailableView
        default: return entryView
        }
    }
    function showPhase() {
        const props = { objectName: roomState.viewKey, room: roomState, stage: views }
        if (views.depth === 0)
            views.push(componentFor(roomState.phase), props, StackView.Immediate)
        else if (views.currentItem.objectName !== roomState.viewKey)
            views.replace(componentFor(roomState.phase), props)
    }
    Component.onCompleted: showPhase()

    TamselAppBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: "Live room"
        showBack: page.onStack
        onBackClicked: page.StackView.view.pop()
    }

    StackView {
        id: views
        objectName: "roomViews"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        focus: true
        replaceEnter: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 220 * TamselTheme.durationScale }
        }
        replaceExit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 220 * TamselTheme.durationScale }
        }
    }

    SnackBarHost { queue: snacks }

    // A scrolling view with its content in a column of reading width.
    component RoomView: ScrollPage {
        id: view
        default property alias content: column.data
        property Item firstControl: null
        // What the view shows and where the keyboard goes while views change.
        property RoomQuizScreenState room
        property Item stage
        property real columnWidth: Math.min(width - 2 * TamselTheme.metrics.spacingXL, 640)
        contentWidth: width
        contentHeight: column.height + 2 * TamselTheme.metrics.spacingXXL
        function takeFocus() {
            if (view.firstControl && view.firstControl.visible && view.firstControl.enabled)
                view.firstControl.forceActiveFocus(Qt.OtherFocusReason)
            else
                view.forceActiveFocus(Qt.OtherFocusReason)
        }
        // Focus already on a control of this view: placed there since.
        function focusInside() {
            const focused = view.Window.activeFocusItem
            for (let p = focused; p; p = p.parent) {
                if (p === view)
                    return focused !== view
            }
            return false
        }
        // The keyboard goes to the view once it is current and shown. A
        // change of no length activates it inside the replace, before the
        // stack shows it and gives it the focus, so the focus is placed
        // after that, unless it has gone to one of the view's controls.
        StackView.onActivated: focusLater.restart()
        Timer {
            id: focusLater
            interval: 0
            onTriggered: if (view.StackView.status === StackView.Active && !view.focusInside()) view.takeFocus()
        }
        Column {
            id: column
            x: (view.width - width) / 2
            y: TamselTheme.metrics.spacingXXL
            width: view.columnWidth
            spacing: TamselTheme.metrics.spacingL
        }
    }
    component Heading: TamselText {
        width: parent ? parent.width : 0
        role: TamselText.Headline
        wrapMode: Text.WordWrap
        Accessible.role: Accessible.Heading
    }
    component Line: TamselText {
        width: parent ? parent.width : 0
        wrapMode: Text.WordWrap
    }
    component Glyph: Icon {
        size: 40
        color: TamselTheme.tms.accent
    }

    Component {
        id: entryView
        RoomView {
            id: v
            firstControl: createButton
            Glyph { name: "groups" }
            Heading { text: "Host a live quiz" }
            Line {
                color: TamselTheme.tms.textSecondary
                text: "Share a code, answer together, and let the host advance each question. This private five-question quiz is relayed through Tamsel’s server. It is not ranked, grants no rewards, and is not nearby or offline play."
            }
            TamselButton {
                id: createButton
                objectName: "room_create"
                width: parent.width
                iconName: "add_circle"
                text: "Create mixed room"
                Accessible.name: text
                onClicked: v.room.host()
            }
            TamselTextField {
                objectName: "room_code_field"
                width: parent.width
                label: "Room code"
                iconName: "key"
                text: v.room.codeText
                placeholderText: "ABC234"
                inputMethodHints: Qt.ImhPreferUppercase | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
                // Said, not shown: the placeholder shows the form.
                spokenNote: "Six letters or digits"
                // Whatever is typed or pasted keeps only the code's alphabet, cut to six.
                onTextEdited: {
                    const kept = v.room.filterCode(text)
                    if (kept !== text) {
                        const cursor = Math.min(cursorPosition, kept.length)
                        text = kept
                        cursorPosition = cursor
                    }
                    v.room.codeText = kept
                }
                onAccepted: {
                    v.stage.forceActiveFocus(Qt.OtherFocusReason)
                    v.room.join()
                }
            }
            TamselButton {
                objectName: "room_join"
                width: parent.width
                variant: TamselButton.Outlined
                iconName: "login"
                text: "Join room"
                Accessible.name: text
                onClicked: {
                    v.stage.forceActiveFocus(Qt.OtherFocusReason)
                    v.room.join()
                }
            }
            Line {
                role: TamselText.Caption
                color: TamselTheme.tms.textSecondary
                text: "Private canary: room availability and wording may change during testing."
            }
        }
    }

    Component {
        id: connectingView
        RoomView {
            id: v
            Item { width: 1; height: TamselTheme.metrics.spacingXXL }
            TamselBusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                running: true
                Accessible.ignored: true
            }
            Line {
                horizontalAlignment: Text.AlignHCenter
                color: TamselTheme.tms.textSecondary
                text: "Connecting to the room relay…"
                Accessible.role: Accessible.AlertMessage
            }
        }
    }

    Component {
        id: lobbyView
        RoomView {
            id: v
            property Item hostControl: codePanel
            property Item guestControl: leaveButton
            firstControl: v.room.isHost ? v.hostControl : v.guestControl
            Glyph { name: "sensors" }
            Heading { objectName: "room_lobby_heading"; text: v.room.lobbyHeading }
            Pressable {
                id: codePanel
                objectName: "room_code_panel"
                visible: v.room.isHost
                width: parent.width
                height: panelColumn.height + 2 * TamselTheme.metrics.spacingXL
                radius: TamselTheme.metrics.radiusCard
                color: TamselTheme.tms.card
                border.width: 1
                border.color: TamselTheme.tms.cardBorder
                Accessible.name: "Room code " + v.room.roomCode
                Accessible.description: "Tap to copy"
                onActivated: v.room.copyCode()
                Column {
                    id: panelColumn
                    anchors.centerIn: parent
                    width: parent.width - 2 * TamselTheme.metrics.spacingXL
                    spacing: TamselTheme.metrics.spacingS
                    TamselText {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        role: TamselText.Caption
                        strong: true
                        color: TamselTheme.tms.textSecondary
                        text: "SHARE THIS CODE"
                        Accessible.ignored: true
                    }
                    TamselText {
                        objectName: "room_code_text"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        role: TamselText.Display
                        strong: true
                        font.letterSpacing: TamselTheme.metrics.spacingS
                        color: TamselTheme.tms.textStrong
                        text: v.room.roomCode
                        Accessible.ignored: true
                    }
                    TamselText {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        role: TamselText.Caption
                        color: TamselTheme.tms.textSecondary
                        text: "Tap to copy"
                        Accessible.ignored: true
                    }
                }
            }
            Line {
                objectName: "room_member_line"
                role: TamselText.Subtitle
                text: v.room.memberLine
            }
            Line {
                objectName: "room_status_line"
                color: TamselTheme.tms.textSecondary
                text: v.room.statusLine
            }
            TamselButton {
                objectName: "room_start"
                visible: v.room.isHost
                width: parent.width
                enabled: v.room.canStart
                text: "Start 5-question room"
                Accessible.name: text
                Accessible.description: enabled ? "" : "Not available yet"
                onClicked: v.room.start()
            }
            TamselButton {
                id: leaveButton
                objectName: "room_leave"
                variant: TamselButton.Text
                text: "Leave room"
                Accessible.name: text
                onClicked: v.room.leave()
            }
        }
    }

    Component {
        id: questionView
        RoomView {
            id: v
            firstControl: answers.count > 0 ? answers.itemAt(0) : null
            Row {
                width: parent.width
                spacing: TamselTheme.metrics.spacingM
                Rectangle {
                    id: track
                    width: parent.width - position.width - parent.spacing
                    height: 6
                    radius: TamselTheme.metrics.radiusTrack
                    anchors.verticalCenter: parent.verticalCenter
                    color: TamselTheme.tms.track
                    Accessible.role: Accessible.ProgressBar
                    Accessible.name: "Room progress"
                    Rectangle {
                        width: track.width * v.room.progress
                        height: parent.height
                        radius: parent.radius
                        color: TamselTheme.tms.accent
                    }
                }
                TamselText {
                    id: position
                    objectName: "room_question_number"
                    role: TamselText.Label
                    text: v.room.questionNumber + "/" + 5
                    Accessible.name: "Question " + v.room.questionNumber + " of 5"
                }
            }
            Heading {
                objectName: "room_question_text"
                role: TamselText.Title
                text: v.room.questionText
            }
            Repeater {
                id: answers
                model: v.room.options
                delegate: RoomAnswerButton {
                    width: parent ? parent.width : 0
                }
                onItemAdded: (index, item) => item.chosen.connect(v.room.answer)
            }
            Line {
                objectName: "room_verdict"
                visible: v.room.answered
                role: TamselText.Subtitle
                color: TamselTheme.inkFor(v.room.verdictPositive ? TamselTheme.tms.slot(7) : TamselTheme.tms.slot(17),
                                          TamselTheme.tms.background)
                text: v.room.verdict
                Accessible.role: Accessible.AlertMessage
            }
            Line {
                objectName: "room_explanation"
                visible: v.room.answered && text !== ""
                text: v.room.explanation
            }
            TamselButton {
                id: advance
                objectName: "room_next"
                visible: v.room.answered && v.room.isHost
                width: parent.width
                text: v.room.advanceLabel
                Accessible.name: text
                onClicked: v.room.next()
                // Once the options close, the keyboard moves on to advancing.
                onVisibleChanged: if (visible && v.activeFocus) forceActiveFocus(Qt.OtherFocusReason)
            }
            Line {
                objectName: "room_waiting"
                visible: v.room.answered && !v.room.isHost
                horizontalAlignment: Text.AlignHCenter
                color: TamselTheme.tms.textSecondary
                text: v.room.waitingLine
            }
            Line {
                objectName: "room_notice"
                visible: text !== ""
                color: TamselTheme.inkFor(TamselTheme.tms.slot(17), TamselTheme.tms.background)
                text: v.room.notice
                Accessible.role: Accessible.AlertMessage
            }
        }
    }

    Component {
        id: finishedView
        RoomView {
            id: v
            firstControl: doneButton
            Glyph { name: "celebration" }
            Heading { text: "Room complete" }
            Line {
                objectName: "room_score_line"
                role: TamselText.Subtitle
                text: v.room.scoreLine
            }
            TamselButton {
                id: doneButton
                objectName: "room_done"
                width: parent.width
                text: "Done"
                Accessible.name: text
                onClicked: v.room.leave()
            }
        }
    }

    Component {
        id: unavailableView
        RoomView {
            id: v
            firstControl: backButton
            Glyph { name: "cloud_off"; color: TamselTheme.inkFor(TamselTheme.tms.slot(17), TamselTheme.tms.background) }
            Line {
                objectName: "room_unavailable_text"
                role: TamselText.Subtitle
                text: v.room.unavailableText
                Accessible.role: Accessible.AlertMessage
            }
            TamselButton {
                id: backButton
                objectName: "room_back_to_entry"
                width: parent.width
                text: "Back to room entry"
                Accessible.name: text
                onClicked: v.room.leave()
            }
        }
    }
}
