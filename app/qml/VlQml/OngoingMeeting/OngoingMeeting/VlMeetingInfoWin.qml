// The meeting-information window of O_MeetingInfoMgr.
import QtQuick 2.15
import QtQuick.Window 2.15
import Controls 1.0
import Globle 1.0

VlWindow {
    id: win
    // Kept above the meeting; bypassing the window manager is left out here,
    // where it would stop typed keys reaching the title and description.
    flags: Qt.Window | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    width: 600 + GlobalStyle.gDropShadowSize * 2
    height: 500 + GlobalStyle.gDropShadowSize * 2
    title: O_VlLan.lanValue(O_VlLan.curLanIndex, "VL10082", "会议信息")
    titleBar: null

    Component {
        id: comTitle
        VlWindowTitle {
            titleText: win.title
            minEnable: false
            maxEnable: false
        }
    }
    Component {
        id: comContent
        MeetingInfo {}
    }

    Connections {
        target: O_MeetingInfoMgr
        function onSignalShow() {
            win.titleBar = comTitle
            win.content = comContent
            win.x = O_vlScreen.priX + (O_vlScreen.priW - win.width) / 2 + 1 + Math.floor(Math.random() * 40)
            win.y = O_vlScreen.priY + (O_vlScreen.priH - win.height) / 2 + 1 + Math.floor(Math.random() * 40)
            win.visible = true
            win.preShow()
        }
        function onSignalActive() { win.requestActivate() }
        function onSignalClose() { win.preClose() }
        function onSignalImmediateClose() { win.immediateClose() }
        function onSignalMinimize() { win.showMinimized() }
    }
    onSignalRealShow: O_MeetingInfoMgr.setShowState(true)
    onSignalRealClose: {
        win.titleBar = null
        win.content = null
        win.hide()
        O_MeetingInfoMgr.setShowState(false)
    }
}
