import QtQuick 2.15
import QtQuick.Controls 2.15
import Styles 1.0 as Styles
import Globle 1.0

Control {
    id: root
    property string text: ""
    property QtObject itemStyle: Styles.VlListItemStyle {}
    signal clicked()
    hoverEnabled: true
    implicitHeight: 36
    background: Rectangle {
        color: area.pressed ? root.itemStyle.bkPressedColor : root.hovered ? root.itemStyle.bkHoverColor : root.itemStyle.bkColor
    }
    contentItem: Text {
        leftPadding: root.itemStyle.leftMargin
        text: root.text
        textFormat: Text.PlainText
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        font.family: GlobalStyle.gFontFamily
        font.pixelSize: root.itemStyle.fontSize
        color: root.itemStyle.textColor
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: root.clicked()
    }
}
