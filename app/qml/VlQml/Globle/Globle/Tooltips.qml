pragma Singleton
import QtQuick 2.15
import QtQuick.Controls 2.15

// One tool tip for the whole program, opened over a given item.
Popup {
    id: root
    padding: 4
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    property alias text: tipText.text
    background: Rectangle {
        color: "white"
        border.width: 1
        border.color: "black"
    }
    contentItem: Text {
        id: tipText
        color: "#666666"
        font.family: "Arial"
        font.pixelSize: 14
        wrapMode: Text.WrapAnywhere
        textFormat: Text.PlainText
    }

    // Only the font is taken; the colours stay those of every tool tip.
    function setStyle(bkColor, textColor, fontFamily, fontSize) {
        tipText.font.family = fontFamily
        tipText.font.pixelSize = fontSize
    }
    function show(parentItem, x, y, width, height, tips) {
        root.parent = parentItem
        root.x = x
        root.y = y
        root.width = width
        root.height = height
        root.text = tips
        root.open()
    }
    function hide() {
        root.close()
    }
}
