import QtQuick 2.15
import QtQuick.Controls 2.15
import Globle 1.0

MenuItem {
    id: root
    height: GlobalStyle.gMenuItemHeight
    contentItem: Text {
        leftPadding: 12
        text: root.text
        textFormat: Text.PlainText
        verticalAlignment: Text.AlignVCenter
        font.family: GlobalStyle.gFontFamily
        font.pixelSize: 14
        color: root.enabled ? "#333333" : "#a8a8a8"
    }
    background: Rectangle {
        color: root.highlighted ? "#ddf2fb" : "transparent"
    }
}
