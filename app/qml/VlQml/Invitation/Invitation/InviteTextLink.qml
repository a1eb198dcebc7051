// A text that acts as a link: #00AEFF, lighter while hovered, grey while
// pressed.
import QtQuick 2.15
import Globle 1.0

Text {
    id: root
    signal clicked()

    textFormat: Text.PlainText
    font.family: GlobalStyle.gFontFamily
    font.pixelSize: 14
    color: area.pressed ? "#999999" : area.containsMouse ? "#66ceff" : "#00AEFF"

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
