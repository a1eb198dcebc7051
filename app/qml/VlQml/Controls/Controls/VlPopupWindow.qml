import QtQuick 2.15
import QtQuick.Window 2.15

// A modal pop-up that destroys itself once closed.
VlWindow {
    id: root
    visible: false
    modality: Qt.WindowModal
    flags: Qt.Window | Qt.FramelessWindowHint
    property Component comSubContent: null
    property Component comSubBottomBar: null
    property int bottomBarHeight: 46
    titleBar: Component {
        VlWindowTitle {
            titleText: root.title
            maxEnable: false
            minEnable: false
        }
    }
    content: Component {
        VlPopupContainer {
            comSubContent: root.comSubContent
            comSubBottomBar: root.comSubBottomBar
            bottomBarHeight: root.bottomBarHeight
        }
    }
    onSignalRealClose: {
        root.visible = false
        root.destroy()
    }
}
