// The contact detail window, driven by O_vlContactsDetailWinMgr: a frameless
// window of 384 by 582 whose content is built at each showing and dropped at
// each close.
import QtQuick 2.15
import QtQuick.Window 2.15
import Controls 1.0
import Globle 1.0

VlWindow {
    id: win
    objectName: "VlContactsDetailWin"

    width: 384 + GlobalStyle.gDropShadowSize * 2
    height: 582 + GlobalStyle.gDropShadowSize * 2
    flags: Qt.Window | Qt.FramelessWindowHint | (O_vlMeetingStatus.meetingType === 2 ? Qt.WindowStaysOnTopHint : 0)
    title: O_VlLan.lanValue(O_VlLan.curLanIndex, "VL10317", "详情")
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
        VlContactsDetailContainer {}
    }

    Connections {
        target: O_vlContactsDetailWinMgr
        function onSignalShow() {
            win.titleBar = comTitle
            win.content = comContent
            win.x = O_vlScreen.priX + (O_vlScreen.priW - win.width) / 2 + QmlJsFun.getRandomInt(1, 40)
            win.y = O_vlScreen.priY + (O_vlScreen.priH - win.height) / 2 + QmlJsFun.getRandomInt(1, 40)
            win.visible = true
            win.preShow()
        }
        function onSignalActive() {
            win.requestActivate()
            win.raise()
        }
        function onSignalClose() { win.preClose() }
        function onSignalImmediateClose() { win.immediateClose() }
        function onSignalMinimize() { win.showMinimized() }
    }
    onSignalRealShow: O_vlContactsDetailWinMgr.setShowState(true)
    onSignalRealClose: {
        win.titleBar = null
        win.content = null
        win.hide()
        O_vlContactsDetailWinMgr.setShowState(false)
    }
}
