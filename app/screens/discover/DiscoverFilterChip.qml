import QtQuick
import Tamsel

// One chip of the Discover type filter. The state decides what is selected:
// a click, a key or a screen reader's toggle only asks for this type.
TamselChip {
    id: chip
    required property string key
    required property string label
    required property bool selected
    signal chosen(string key)

    objectName: "discoverChip_" + (key.length > 0 ? key : "all")
    text: label
    checked: selected
    onCheckedChanged: {
        if (chip.checked === chip.selected)
            return
        chip.chosen(chip.key)
        chip.checked = Qt.binding(() => chip.selected)
    }
}
