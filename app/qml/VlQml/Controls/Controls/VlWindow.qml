// Frameless window of the program's QML windows: a title bar and a content
// area inset by the drop-shadow size. With animations off, preShow and
// preClose act at once.
import QtQuick 2.15
import QtQuick.Window 2.15
import Globle 1.0

Window {
    id: root

    property Component titleBar: defaultTitle
    property Component content: null
    property alias titleBarObj: titleLoader.item
    property alias contentBarObj: contentLoader.item
    property color dropShadowColor: "#60000000"
    property bool resizeEnable: false
    property bool initUI: false
    property int initUiAniDuration: GlobalStyle.gAniSwitch ? 200 : 0

    signal signalRealShow()
    signal signalRealClose()

    function preShow() {
        initUI = true
        signalRealShow()
    }
    function preClose() {
        immediateClose()
    }
    function immediateClose() {
        signalRealClose()
        initUI = false
    }

    color: "transparent"
    flags: Qt.Window | Qt.FramelessWindowHint

    Component {
        id: defaultTitle
        VlWindowTitle { titleText: root.title }
    }

    Rectangle {
        id: container
        anchors.fill: parent
        anchors.margins: GlobalStyle.gDropShadowSize
        color: GlobalStyle.gBkColor
        Loader {
            id: titleLoader
            width: parent.width
            sourceComponent: root.titleBar
        }
        Loader {
            id: contentLoader
            anchors.top: titleLoader.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            sourceComponent: root.content
        }
    }
}
