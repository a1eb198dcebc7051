// A round 36-pixel avatar: the name's first character in upper case, the
// border in the contact's head colour, and an online dot when the state is
// 0 or more.
import QtQuick 2.15
import Globle 1.0

Item {
    id: root
    property string name: ""
    property string headColor: "#00AEFF"
    property int ustate: -1
    property color dotColor: "transparent"

    width: 36
    height: 36

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "white"
        border.width: 2
        border.color: root.headColor.length > 0 ? root.headColor : "#00AEFF"
        Text {
            anchors.centerIn: parent
            textFormat: Text.PlainText
            font.family: GlobalStyle.gFontFamily
            font.pixelSize: 16
            color: parent.border.color
            text: root.name.length > 0 ? root.name.charAt(0).toUpperCase() : ""
        }
    }
    Rectangle {
        objectName: "onlineDot"
        visible: root.ustate >= 0
        x: parent.width - width
        y: parent.height - height
        width: 10
        height: 10
        radius: 5
        border.width: 1
        border.color: "white"
        color: root.dotColor
    }
}
