// The screen picker of O_ChoseShringScreenMgr: a modal window with a
// snapshot of every screen; OK reports the selected screen through the
// manager's impl, Cancel and the close button report nothing.
import QtQuick 2.15
import QtQuick.Window 2.15
import Controls 1.0
import Globle 1.0

VlWindow {
    id: win
    objectName: "ChosesharingScreen"

    width: 600 + GlobalStyle.gDropShadowSize
    height: 500 + GlobalStyle.gDropShadowSize
    color: "transparent"
    visible: true
    modality: Qt.ApplicationModal
    flags: Qt.Window | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    title: O_VlLan.lanValue(O_VlLan.curLanIndex, "VL10632", qsTr("选择共享屏幕"))
    titleBar: null

    Component {
        id: comTitle
        VlWindowTitle {
            titleText: win.title
            maxEnable: false
            minEnable: false
        }
    }
    Component {
        id: comContent
        ChosesharingScreenContainer { window: win }
    }

    Connections {
        target: O_ChoseShringScreenMgr
        function onSignalShow() {
            win.titleBar = comTitle
            win.content = comContent
            win.x = O_vlScreen.priX + (O_vlScreen.priW - win.width) / 2 + QmlJsFun.getRandomInt(1, 30)
            win.y = O_vlScreen.priY + (O_vlScreen.priH - win.height) / 2 + QmlJsFun.getRandomInt(1, 30)
            win.visible = true
            win.preShow()
        }
        function onSignalClose() { win.preClose() }
        function onSignalImmediateClose() { win.immediateClose() }
        function onSignalActive() { win.requestActivate() }
        function onSignalMinimize() { win.showMinimized() }
    }
    onSignalRealShow: O_ChoseShringScreenMgr.setShowState(true)
    onSignalRealClose: {
        win.titleBar = null
        win.content = null
        win.visible = false
        O_ChoseShringScreenMgr.setShowState(false)
    }
}
