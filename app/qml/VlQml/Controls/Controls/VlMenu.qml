import QtQuick 2.15
import QtQuick.Controls 2.15

Menu {
    id: root
    // What the menu was opened for (a row's data), free for its owner.
    property var modelData: null
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    background: Rectangle {
        implicitWidth: 160
        color: "white"
        border.width: 1
        border.color: "#BFBFBF"
    }
    function userOpen(x, y) {
        root.x = x
        root.y = y
        root.open()
    }
    function userClose() {
        root.close()
    }
}
