// A 60 x 60 picture button with its label under it; the picture follows the
// mouse: <name>Normal, <name>Hot while hovered, <name>Push while pressed.
import QtQuick 2.15
import Globle 1.0

Item {
    id: root
    property string picture: ""
    property alias text: label.text
    signal clicked()

    width: Math.max(60, label.implicitWidth)
    height: 60 + 8 + label.implicitHeight

    Image {
        id: icon
        objectName: "icon"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 60
        height: 60
        sourceSize: Qt.size(60, 60)
        source: "qrc:/new/prefix1/image/skin/" + root.picture
                + (area.pressed ? "Push" : area.containsMouse ? "Hot" : "Normal") + ".png"
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: root.clicked()
        }
    }
    Text {
        id: label
        anchors.top: icon.bottom
        anchors.topMargin: 8
        anchors.horizontalCenter: parent.horizontalCenter
        textFormat: Text.PlainText
        font.family: GlobalStyle.gFontFamily
        font.pixelSize: 14
        color: "#333333"
    }
}
