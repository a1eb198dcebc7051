import QtQuick 2.15
import Globle 1.0

// A clickable cell with text and hover and pressed colours.
Rectangle {
    id: root
    property alias text: label.text
    property alias textColor: label.color
    property alias fontSize: label.font.pixelSize
    property color normalColor: "transparent"
    property color hoverColor: "#f0f9fe"
    property color pressedColor: "#ddf2fb"
    property bool enableUnderline: false
    property alias cursorShape: area.cursorShape
    readonly property alias hovered: area.containsMouse
    readonly property alias pressed: area.pressed
    signal clicked()
    color: area.pressed ? pressedColor : area.containsMouse ? hoverColor : normalColor
    Text {
        id: label
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
        font.family: GlobalStyle.gFontFamily
        font.pixelSize: 14
        font.underline: root.enableUnderline && area.containsMouse
        color: GlobalStyle.gTextColor
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
    }
}
