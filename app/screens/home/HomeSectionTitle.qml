import QtQuick
import Tamsel

// A heading of the home screen.
TamselText {
    role: TamselText.Title
    strong: true
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
