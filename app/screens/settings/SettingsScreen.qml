pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Tamsel

// The settings page: appearance, feedback, account, server data and about.
Rectangle {
    id: page
    objectName: "settingsScreen"
    readonly property bool onStack: page.StackView.index > 0
    color: TamselTheme.tms.background
    Accessible.role: Accessible.Pane
    Accessible.name: "Settings"

    SnackBarQueue { id: snacks }
    SettingsScreenState {
        id: settings
        objectName: "settingsState"
        snackBars: snacks
    }
    Component.onCompleted: {
        settings.start()
        settings.attachDeletion(gate, tile)
    }

    component SectionTitle: TamselText {
        width: parent ? parent.width : 0
        role: TamselText.Subtitle
        strong: true
        color: TamselTheme.tms.textSecondary
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    component InfoTile: TamselCard {
        id: infoTile
        property string iconName
        property color iconColor
        property string title
        property string subtitle
        Row {
            width: parent.width
            spacing: TamselTheme.metrics.spacingL
            Icon {
                id: infoIcon
                anchors.verticalCenter: parent.verticalCenter
                name: infoTile.iconName
                color: infoTile.iconColor
            }
            Column {
                width: parent.width - infoIcon.width - parent.spacing
                TamselText {
                    width: parent.width
                    role: TamselText.Body
                    strong: true
                    wrapMode: Text.WordWrap
                    text: infoTile.title
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                TamselText {
                    width: parent.width
                    role: TamselText.Caption
                    wrapMode: Text.WordWrap
                    color: TamselTheme.tms.textSecondary
                    text: infoTile.subtitle
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }

    TamselAppBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: "Settings"
        showBack: page.onStack
        onBackClicked: page.StackView.view.pop()
    }

    ScrollPage {
        id: list
        objectName: "settingsList"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: column.height + 48

        Column {
            id: column
            objectName: "settingsColumn"
            // A bounded column, centred on wide windows.
            x: (list.width - width) / 2
            y: 24
            width: Math.min(list.width - 48, TamselTheme.metrics.readingWidth)
            spacing: TamselTheme.metrics.spacingXXXL

            // Appearance
            Column {
                width: parent.width
                spacing: TamselTheme.metrics.spacingM
                SectionTitle { text: "Appearance" }
                Row {
                    id: modes
                    objectName: "settingsModes"
                    width: parent.width
                    Repeater {
                        model: settings.themeModes
                        // A radio button, so a screen reader reads one choice of three.
                        delegate: RadioButton {
                            id: segment
                            required property string label
                            required property string iconName
                            required property int mode
                            readonly property bool selected: settings.themeMode === segment.mode
                            objectName: "settingsMode_" + segment.label
                            width: (parent ? parent.width : 0) / 3
                            height: TamselTheme.metrics.touchTarget
                            focusPolicy: Qt.StrongFocus
                            autoExclusive: false
                            checked: selected
                            indicator: null
                            padding: 0
                            Accessible.name: segment.label
                            Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) segment.checked = true }
                            // Found by name: Qt's own press and toggle would check it
                            // even while a dialog covers (and disables) the page.
                            function accessiblePressAction() { if (segment.enabled && !segment.checked) segment.checked = true }
                            function accessibleToggleAction() { if (segment.enabled && !segment.checked) segment.checked = true }
                            Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) segment.checked = true }
                            // Applied whatever checked it (a click, a key, a screen
                            // reader), then bound again to the provider's mode so
                            // exactly one segment shows checked.
                            onCheckedChanged: {
                                if (checked && !selected)
                                    settings.chooseThemeMode(segment.mode)
                                checked = Qt.binding(() => segment.selected)
                            }
                            background: Rectangle {
                                radius: TamselTheme.metrics.radiusM
                                // Tinted, not filled: the text keeps its contrast in every palette.
                                color: segment.selected ? TamselTheme.tms.track : TamselTheme.tms.card
                                border.width: segment.selected ? 2 : 1
                                border.color: segment.selected ? TamselTheme.tms.accent : TamselTheme.tms.track
                                FocusRing {
                                    visible: segment.visualFocus
                                    innerRadius: parent.radius
                                }
                            }
                            contentItem: Row {
                                spacing: TamselTheme.metrics.spacingS
                                leftPadding: (segment.width - implicitWidth) / 2
                                Icon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: segment.selected ? "check" : segment.iconName
                                    size: 18
                                    color: segment.selected ? TamselTheme.tms.accent : TamselTheme.tms.textSecondary
                                }
                                TamselText {
                                    anchors.verticalCenter: parent.verticalCenter
                                    role: TamselText.Label
                                    text: segment.label
                                    strong: segment.selected
                                    color: segment.selected ? TamselTheme.tms.text : TamselTheme.tms.textSecondary
                                    Accessible.ignored: true
                                }
                            }
                        }
                    }
                }
                TamselText {
                    role: TamselText.Label
                    strong: true
                    color: TamselTheme.tms.textSecondary
                    text: "Color theme"
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Flow {
                    width: parent.width
                    spacing: TamselTheme.metrics.spacingS
                    Repeater {
                        model: settings.palettes
                        // One palette of four: a radio choice drawn as a chip.
                        delegate: RadioButton {
                            id: paletteChip
                            required property string label
                            required property string iconName
                            required property int paletteIndex
                            readonly property bool current: settings.palette === paletteChip.paletteIndex
                            readonly property color ink: checked ? TamselTheme.inkFor(TamselTheme.tms.accent, TamselTheme.tms.card)
                                                                 : TamselTheme.tms.textSecondary
                            objectName: "settingsPalette_" + paletteIndex
                            text: label
                            checked: current
                            autoExclusive: false
                            focusPolicy: Qt.StrongFocus
                            indicator: null
                            leftPadding: TamselTheme.metrics.paddingChipX
                            rightPadding: TamselTheme.metrics.paddingChipX
                            topPadding: TamselTheme.metrics.paddingChipY
                            bottomPadding: TamselTheme.metrics.paddingChipY
                            Accessible.name: label
                            Keys.onReturnPressed: (event) => { if (!event.isAutoRepeat) paletteChip.checked = true }
                            // Found by name: Qt's own press and toggle would check it
                            // even while a dialog covers (and disables) the page.
                            function accessiblePressAction() { if (paletteChip.enabled && !paletteChip.checked) paletteChip.checked = true }
                            function accessibleToggleAction() { if (paletteChip.enabled && !paletteChip.checked) paletteChip.checked = true }
                            Keys.onEnterPressed: (event) => { if (!event.isAutoRepeat) paletteChip.checked = true }
                            // Choosing always selects: the chip never clears itself.
                            // Applied whatever checked it, then bound again.
                            onCheckedChanged: {
                                if (checked && !current)
                                    settings.choosePalette(paletteChip.paletteIndex)
                                checked = Qt.binding(() => paletteChip.current)
                            }
                            contentItem: Row {
                                spacing: TamselTheme.metrics.spacingS
                                Icon {
                                    name: paletteChip.checked ? "check" : paletteChip.iconName
                                    size: 16 * TamselTheme.textScale
                                    color: paletteChip.ink
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                                TamselText {
                                    role: TamselText.Caption
                                    strong: paletteChip.checked
                                    text: paletteChip.text
                                    color: paletteChip.ink
                                    anchors.verticalCenter: parent.verticalCenter
                                    Accessible.ignored: true
                                }
                            }
                            background: Rectangle {
                                implicitHeight: TamselTheme.metrics.chipHeight
                                radius: height / 2
                                color: paletteChip.checked ? TamselTheme.tms.card
                                                           : paletteChip.hovered ? TamselTheme.tms.track : "transparent"
                                border.width: paletteChip.visualFocus ? TamselTheme.metrics.focusRingWidth : 1
                                border.color: paletteChip.visualFocus ? TamselTheme.tms.focusRing
                                                                      : TamselTheme.withAlpha(TamselTheme.tms.accentSoft,
                                                                                              paletteChip.checked ? 220 : 120)
                            }
                        }
                    }
                }
            }

            // Feedback
            Column {
                width: parent.width
                spacing: TamselTheme.metrics.spacingS
                SectionTitle { text: "Feedback" }
                TamselListRow {
                    objectName: "settingsAppFeedback"
                    width: parent.width
                    iconName: "feedback"
                    iconColor: TamselTheme.tms.accent
                    title: "Send app feedback"
                    subtitle: "Tell us what you like or what we should improve"
                    trailingIcon: "open_in_new"
                    trailingIconSize: 18
                    Accessible.description: subtitle + ". Opens your email app"
                    // The ring runs just inside the row's edge.
                    ringGap: -TamselTheme.metrics.focusRingWidth
                    onActivated: settings.openAppFeedback()
                }
                Rectangle { width: parent.width; height: 1; color: TamselTheme.tms.track }
                SettingsSwitchRow {
                    objectName: "settingsSound"
                    width: parent.width
                    title: "Sound Effects"
                    subtitle: "Answer chimes, taps, swipes"
                    checked: settings.sfxEnabled
                    onCheckedChanged: if (checked !== settings.sfxEnabled) settings.setSfxEnabled(checked)
                }
                SettingsSwitchRow {
                    objectName: "settingsHaptics"
                    width: parent.width
                    title: "Haptics"
                    subtitle: "Vibration feedback on actions"
                    checked: settings.hapticsEnabled
                    onCheckedChanged: if (checked !== settings.hapticsEnabled) settings.setHapticsEnabled(checked)
                }
            }

            // Account
            Column {
                width: parent.width
                spacing: TamselTheme.metrics.spacingM
                SectionTitle { text: "Account" }
                Column {
                    objectName: "settingsSignedIn"
                    width: parent.width
                    spacing: TamselTheme.metrics.spacingS
                    visible: settings.accountView === "signedIn"
                    InfoTile {
                        width: parent.width
                        iconName: "verified_user"
                        iconColor: TamselTheme.tms.accent
                        title: "Your account"
                        subtitle: "You are signed in."
                    }
                    TamselButton {
                        objectName: "settingsSignOut"
                        variant: TamselButton.Text
                        text: "Sign out"
                        enabled: !settings.accountBusy
                        Accessible.name: text
                        onClicked: settings.signOut()
                    }
                    AccountDeletionGate {
                        id: gate
                        width: parent.width
                        AccountDeletionTile {
                            id: tile
                            width: gate.width
                                flow: settings.deletionFlow
                            snackBars: snacks
                        }
                    }
                }
                NativeAccountCard {
                    width: parent.width
                    visible: settings.accountView === "signIn"
                    signInAction: function() { settings.signIn() }
                    busy: settings.accountBusy
                    errorText: settings.accountError
                }
                InfoTile {
                    objectName: "settingsSignInUnavailable"
                    width: parent.width
                    visible: settings.accountView === "unavailable"
                    iconName: "cloud_off"
                    iconColor: TamselTheme.tms.textSecondary
                    title: "Sign-in is not available here"
                    subtitle: "You can keep playing on this device."
                }
            }

            // Server data
            Column {
                width: parent.width
                spacing: TamselTheme.metrics.spacingS
                SectionTitle { text: "Server data" }
                TamselText {
                    width: parent.width
                    role: TamselText.Body
                    wrapMode: Text.WordWrap
                    lineHeight: 1.4
                    color: TamselTheme.tms.textSecondary
                    text: "Remove your Tamsel social and gameplay records from our servers. Your account, your forum profile and posts, and your quiz progress on this device stay."
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                TamselText {
                    objectName: "settingsDeleteGameplayUnavailable"
                    visible: !settings.gameplayDeletionOffered
                    width: parent.width
                    role: TamselText.Body
                    wrapMode: Text.WordWrap
                    text: settings.gameplayDeletionUnavailableText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                TamselButton {
                    id: deleteData
                    objectName: "settingsDeleteGameplay"
                    visible: settings.gameplayDeletionOffered
                    variant: TamselButton.Text
                    enabled: !settings.deleting
                    text: settings.deleting ? "Deleting…" : "Delete gameplay data"
                    Accessible.name: text
                    onClicked: confirmDelete.open()
                    contentItem: Row {
                        spacing: TamselTheme.metrics.spacingS
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "delete_outline"
                            size: 18
                            color: TamselTheme.inkFor(TamselTheme.tms.danger, TamselTheme.tms.background)
                        }
                        TamselText {
                            anchors.verticalCenter: parent.verticalCenter
                            role: TamselText.Label
                            text: deleteData.text
                            color: TamselTheme.inkFor(TamselTheme.tms.danger, TamselTheme.tms.background)
                            Accessible.ignored: true
                        }
                    }
                }
            }

            // About
            Column {
                width: parent.width
                spacing: TamselTheme.metrics.spacingS
                SectionTitle { text: "About" }
                TamselText {
                    objectName: "settingsVersion"
                    role: TamselText.Body
                    color: TamselTheme.tms.textTertiary
                    text: "Tamsel v" + settings.version
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                SettingsLinks {
                    width: parent.width
                    onOpen: (which) => settings.openLink(which)
                    onOpenSources: AppPages.openAppPageFile(page, Qt.resolvedUrl("../sources/SourcesScreen.qml"))
                }
                Item { width: 1; height: 48 }
            }
        }
    }

    // "Delete gameplay data?"; only "Delete server data" goes on.
    ConfirmDialog {
        id: confirmDelete
        objectName: "deleteGameplayDialog"
        title: "Delete gameplay data?"
        message: "This removes your challenge answers, question feedback, old leaderboard records, notification registration, and rooms you host from Tamsel’s server.\n\nYour account, your forum profile and posts, and your quiz progress on this device stay."
        TamselButton {
            objectName: "deleteGameplayCancel"
            variant: TamselButton.Text
            text: "Cancel"
            Accessible.name: text
            onClicked: confirmDelete.close()
        }
        TamselButton {
            objectName: "deleteGameplayConfirm"
            variant: TamselButton.Text
            text: "Delete server data"
            Accessible.name: text
            onClicked: {
                confirmDelete.close()
                settings.deleteGameplayData()
            }
        }
    }

    SnackBarHost { queue: snacks }
}
