// One tab of the invitation window: 40 high, #008aff when selected, else
// #666666.
import QtQuick 2.15
import Globle 1.0

Item {
    id: root
    property alias text: label.text
    property bool selected: false
    signal clicked()

    height: 40
    implicitWidth: label.implicitWidth

    Text {
        id: label
        objectName: "tabLabel"
        anchors.fill: parent
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        font.family: GlobalStyle.gFontFamily
        font.pixelSize: 14
        color: root.selected ? "#008aff" : "#666666"
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
