import QtQuick 2.15
import Styles 1.0 as Styles
import Globle 1.0

// A window's title bar; the container follows the platform (Windows here).
Rectangle {
    id: root
    property string titleText: ""
    property bool closeEnable: true
    property bool maxEnable: true
    property bool minEnable: true
    // 1: the close button runs the window's preClose; else closeClicked.
    property int closeOpaType: 1
    // The look of the Windows container; the main window gives its own.
    property QtObject winStyle: Styles.VlWindowTitleStyle {}
    property Component titleContainerWin: Component {
        TitleBarContainerWin {
            titleRoot: root
            winStyle: root.winStyle
        }
    }
    property Component titleContainerMac: Component {
        TitleBarContainerMac {
            titleRoot: root
        }
    }
    property alias containerObj: loader.item
    signal closeClicked()

    color: "transparent"
    height: loader.item ? loader.item.height : 0
    Loader {
        id: loader
        anchors.left: parent.left
        anchors.right: parent.right
        sourceComponent: (GlobalStyle.macUiDebug || Qt.platform.os === "osx") ? root.titleContainerMac : root.titleContainerWin
    }
}
