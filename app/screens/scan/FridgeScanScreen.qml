import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// "Fridge scan": foods typed or read from a photo, each marked when not
// vegan, and recipe ideas from the vegan ones.
Item {
    id: screen
    objectName: "fridgeScanScreen"
    property var initialItems: []
    // Set by the Discover tab; nothing here reads it.
    property bool fromDiscover: false
    readonly property bool onStack: screen.StackView.index > 0

    function leave() {
        fridgeState.back()
        if (screen.onStack)
            screen.StackView.view.pop()
    }
    function submit() {
        if (fridgeState.submitTyped(itemField.text))
            itemField.clear()
    }
    // The empty list's field takes the focus as soon as it shows.
    function focusEmptyField() {
        if (fridgeState.body === FridgeScanBody.List && fridgeState.typingShown && fridgeState.items.count === 0)
            itemField.forceActiveFocus(Qt.OtherFocusReason)
    }
    Keys.onEscapePressed: screen.leave()
    // The page stack hands focus to a page as it arrives; the field takes it from there.
    StackView.onActivated: screen.focusEmptyField()

    SnackBarQueue { id: snacks }
    FridgeScanScreenState {
        id: fridgeState
        objectName: "fridgeScanState"
        snackBars: snacks
        initialItems: screen.initialItems
        onDisclosureOpenChanged: {
            if (fridgeState.disclosureOpen)
                disclosure.open()
        }
        onViewChanged: screen.focusEmptyField()
    }
    Component.onCompleted: {
        fridgeState.start()
        screen.focusEmptyField()
    }

    component Pill: Rectangle {
        id: pill
        property string label
        property color tone
        implicitWidth: pillText.implicitWidth + 2 * TamselTheme.metrics.paddingChipX
        implicitHeight: pillText.implicitHeight + 2 * TamselTheme.metrics.paddingChipY
        radius: height / 2
        color: TamselTheme.withAlpha(pill.tone, 36)
        TamselText {
            id: pillText
            anchors.centerIn: parent
            role: TamselText.Caption
            strong: true
            text: pill.label
        }
    }

    ScanLayout {
        anchors.fill: parent
        title: "Fridge scan"
        hasBack: screen.onStack
        onBack: screen.leave()

        ScanWorking {
            objectName: "fridgeWorking"
            visible: fridgeState.body === FridgeScanBody.Working
            text: fridgeState.workingText
            onCancel: fridgeState.cancelRead()
        }

        Column {
            visible: fridgeState.body === FridgeScanBody.List
            width: parent.width
            spacing: TamselTheme.metrics.spacingL

            ScanMessage {
                objectName: "fridgeProblem"
                visible: fridgeState.problem !== ""
                text: fridgeState.problem
            }
            TamselText {
                visible: fridgeState.items.count > 0
                role: TamselText.Subtitle
                text: "You have"
                Accessible.role: Accessible.Heading
            }
            Flow {
                objectName: "fridgeItems"
                visible: fridgeState.items.count > 0
                width: parent.width
                spacing: TamselTheme.metrics.spacingS
                Repeater {
                    model: fridgeState.items
                    delegate: Rectangle {
                        id: chip
                        required property string name
                        required property bool notVegan
                        readonly property color mark: TamselTheme.tms.slot(19)
                        objectName: "fridgeItem"
                        width: chipRow.implicitWidth + TamselTheme.metrics.spacingM
                        height: Math.max(TamselTheme.metrics.touchTarget, chipRow.implicitHeight)
                        radius: height / 2
                        color: chip.notVegan ? TamselTheme.withAlpha(chip.mark, 30)
                                             : TamselTheme.tms.card
                        border.width: 1
                        border.color: TamselTheme.tms.cardBorder
                        Accessible.role: Accessible.StaticText
                        Accessible.name: chip.notVegan ? chip.name + ", Not vegan, left out of recipes" : chip.name
                        Row {
                            id: chipRow
                            x: TamselTheme.metrics.spacingM
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: TamselTheme.metrics.spacingXS
                            // The mark tells why on hover and when Tab reaches it.
                            Item {
                                id: notVeganMark
                                objectName: "fridgeNotVeganMark"
                                visible: chip.notVegan
                                width: 18
                                height: 18
                                anchors.verticalCenter: parent.verticalCenter
                                activeFocusOnTab: chip.notVegan
                                ToolTip.visible: markHover.hovered || notVeganMark.activeFocus
                                ToolTip.text: "Not vegan, left out of recipes"
                                Accessible.role: Accessible.StaticText
                                Accessible.name: "Not vegan, left out of recipes"
                                Accessible.focusable: chip.notVegan
                                Accessible.focused: notVeganMark.activeFocus
                                HoverHandler { id: markHover }
                                Icon {
                                    anchors.centerIn: parent
                                    name: "block"
                                    size: 18
                                    // The red on its own tint falls short: moved until it reads there.
                                    color: TamselTheme.inkFor(chip.mark, TamselTheme.over(chip.color, TamselTheme.tms.background))
                                }
                                Rectangle {
                                    visible: notVeganMark.activeFocus
                                    anchors.fill: parent
                                    anchors.margins: -TamselTheme.metrics.focusRingWidth
                                    radius: width / 2
                                    color: "transparent"
                                    border.width: TamselTheme.metrics.focusRingWidth
                                    border.color: TamselTheme.tms.focusRing
                                }
                            }
                            TamselText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: chip.name
                                Accessible.ignored: true
                            }
                            TamselIconButton {
                                objectName: "fridgeRemove"
                                anchors.verticalCenter: parent.verticalCenter
                                implicitWidth: 36
                                implicitHeight: 36
                                iconName: "close"
                                iconSize: 18
                                tip: "Remove " + chip.name
                                // qmllint disable unqualified
                                onClicked: fridgeState.removeItem(chip.name)
                                // qmllint enable unqualified
                            }
                        }
                    }
                }
            }
            Row {
                visible: fridgeState.typingShown
                width: parent.width
                spacing: TamselTheme.metrics.spacingS
                TamselTextField {
                    id: itemField
                    objectName: "fridgeItemField"
                    width: parent.width - addButton.width - parent.spacing
                    placeholderText: "tofu, spinach, rice"
                    placeholderTextColor: TamselTheme.tms.textSecondary
                    fill: TamselTheme.tms.card
                    outline: TamselTheme.tms.cardBorder
                    // As tall as the add button beside it.
                    boxHeight: TamselTheme.metrics.touchTarget
                    Accessible.name: "Add foods, separated by commas"
                    onAccepted: screen.submit()
                }
                TamselIconButton {
                    id: addButton
                    objectName: "fridgeAdd"
                    iconName: "add"
                    iconColor: TamselTheme.tms.buttonText
                    color: TamselTheme.tms.buttonFill
                    tip: "Add"
                    onClicked: screen.submit()
                }
            }
            ScanLink {
                objectName: "fridgeAddItem"
                visible: !fridgeState.typingShown
                iconName: "add"
                text: "Add an item"
                onClicked: fridgeState.typeInstead()
            }
            ScanLink {
                objectName: "fridgePhoto"
                visible: fridgeState.available
                iconName: "photo_camera"
                text: fridgeState.photoLabel
                onClicked: fridgeState.takePhoto()
            }
            TamselText {
                objectName: "fridgeRecipesHeading"
                visible: fridgeState.items.count > 0
                role: TamselText.Subtitle
                text: fridgeState.recipesHeading
                Accessible.role: Accessible.Heading
            }
            Repeater {
                model: fridgeState.items.count > 0 ? fridgeState.recipes : null
                delegate: TamselCard {
                    id: recipe
                    required property string title
                    required property string minutes
                    required property list<string> matched
                    required property string pickUp
                    required property list<string> steps
                    required property string also
                    property bool open: false
                    objectName: "fridgeRecipe"
                    width: parent ? parent.width : 0
                    Column {
                        width: parent.width
                        spacing: TamselTheme.metrics.spacingS
                        Pressable {
                            objectName: "fridgeRecipeToggle"
                            width: parent.width
                            height: Math.max(TamselTheme.metrics.touchTarget, recipeTitle.implicitHeight)
                            radius: TamselTheme.metrics.radiusS
                            Accessible.name: recipe.title
                            Accessible.description: recipe.open ? "Expanded" : "Collapsed"
                            onActivated: recipe.open = !recipe.open
                            TamselText {
                                id: recipeTitle
                                anchors.left: parent.left
                                anchors.right: toggleIcon.left
                                anchors.verticalCenter: parent.verticalCenter
                                strong: true
                                wrapMode: Text.WordWrap
                                text: recipe.title
                                Accessible.ignored: true
                            }
                            Icon {
                                id: toggleIcon
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                name: recipe.open ? "expand_less" : "expand_more"
                            }
                        }
                        Flow {
                            width: parent.width
                            spacing: TamselTheme.metrics.spacingXS
                            Pill { label: recipe.minutes; tone: TamselTheme.tms.slot(13) }
                            Repeater {
                                model: recipe.matched
                                delegate: Pill {
                                    required property string modelData
                                    label: modelData
                                    tone: TamselTheme.tms.slot(7)
                                }
                            }
                            Pill {
                                visible: recipe.pickUp !== ""
                                label: recipe.pickUp
                                tone: TamselTheme.tms.slot(15)
                            }
                        }
                        Repeater {
                            model: recipe.open ? recipe.steps : []
                            delegate: TamselText {
                                required property string modelData
                                width: parent ? parent.width : 0
                                wrapMode: Text.WordWrap
                                text: modelData
                            }
                        }
                        TamselText {
                            visible: recipe.open && recipe.also !== ""
                            width: parent.width
                            role: TamselText.Caption
                            wrapMode: Text.WordWrap
                            color: TamselTheme.tms.slot(8)
                            text: recipe.also
                        }
                    }
                }
            }
        }

        Column {
            visible: fridgeState.body === FridgeScanBody.SignIn || fridgeState.body === FridgeScanBody.Hero
            width: parent.width
            spacing: TamselTheme.metrics.spacingL
            ScanSignIn {
                visible: fridgeState.body === FridgeScanBody.SignIn
                onSignIn: fridgeState.signIn()
            }
            ScanMessage {
                objectName: "fridgeHeroProblem"
                visible: fridgeState.body === FridgeScanBody.Hero && fridgeState.problem !== ""
                text: fridgeState.problem
            }
            ScanHero {
                visible: fridgeState.body === FridgeScanBody.Hero
                iconName: "kitchen"
                headline: "Choose a photo of your fridge or pantry"
                buttonLabel: fridgeState.photoLabel
                actionable: fridgeState.available
                onActivated: fridgeState.takePhoto()
            }
            ScanLink {
                objectName: "fridgeTypeInstead"
                iconName: "keyboard"
                text: "Type instead"
                onClicked: fridgeState.typeInstead()
            }
        }
    }

    ScanDisclosure {
        id: disclosure
        text: fridgeState.disclosureText
        onAnswer: (accepted) => fridgeState.answerDisclosure(accepted)
    }
    SnackBarHost { queue: snacks }
}
