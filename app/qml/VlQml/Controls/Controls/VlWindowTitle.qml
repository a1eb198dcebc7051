// Title bar: the title and the close, maximise and minimise buttons.
import QtQuick 2.15
import QtQuick.Window 2.15
import Globle 1.0

Rectangle {
    id: title

    property string titleText: ""
    property bool closeEnable: true
    property bool maxEnable: true
    property bool minEnable: true
    property int closeOpaType: 1
    signal closeClicked()

    height: 40
    color: "#2b2b2b"

    Text {
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        text: title.titleText
        color: "#ffffff"
        font.family: GlobalStyle.gFontFamily
    }
    Row {
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        layoutDirection: Qt.RightToLeft
        Rectangle {
            objectName: "titleCloseButton"
            visible: title.closeEnable
            width: visible ? title.height * 2 / 3 : 0
            height: width
            color: "transparent"
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    if (title.closeOpaType === 1 && title.Window.window && title.Window.window.preClose)
                        title.Window.window.preClose()
                    else
                        title.closeClicked()
                }
            }
        }
        Rectangle {
            visible: title.maxEnable
            width: visible ? title.height * 2 / 3 : 0
            height: width
            color: "transparent"
        }
        Rectangle {
            visible: title.minEnable
            width: visible ? title.height * 2 / 3 : 0
            height: width
            color: "transparent"
            MouseArea {
                anchors.fill: parent
                onClicked: title.Window.window.showMinimized()
            }
        }
    }
}
