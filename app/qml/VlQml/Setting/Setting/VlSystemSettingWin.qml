// The settings window of O_SystemSettingMgr: a navigation list, the pages and
// OK / Cancel. Modal, frameless and kept on top; its content is built anew at
// each opening and dropped when the window has really closed.
import QtQuick 2.15
import QtQuick.Window 2.15
import Controls 1.0
import Globle 1.0

VlWindow {
    id: win
    objectName: "VlSystemSettingWin"
    flags: Qt.Window | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    modality: Qt.ApplicationModal

    width: 660 + GlobalStyle.gDropShadowSize * 2
    height: 506 + GlobalStyle.gDropShadowSize * 2
    title: O_VlLan.lanValue(O_VlLan.curLanIndex, "VL10432", "设置")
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
        VlSystemSettingContainer {}
    }

    Connections {
        target: O_SystemSettingMgr
        function onSignalShow() {
            win.titleBar = comTitle
            win.content = comContent
            win.x = O_vlScreen.priX + (O_vlScreen.priW - win.width) / 2
            win.y = O_vlScreen.priY + (O_vlScreen.priH - win.height) / 2
            win.visible = true
            win.requestActivate()
            win.preShow()
        }
        function onSignalClose() { win.preClose() }
        function onSignalImmediateClose() { win.immediateClose() }
    }
    onSignalRealShow: O_SystemSettingMgr.setShowState(true)
    onSignalRealClose: {
        win.titleBar = null
        win.content = null
        win.hide()
        O_SystemSettingMgr.setShowState(false)
    }
}
