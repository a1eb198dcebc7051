// The past-meeting window of O_HisMeetingMgr: the history of one meeting room.
import QtQuick 2.15
import QtQuick.Window 2.15
import Controls 1.0
import Globle 1.0

VlWindow {
    id: win

    width: 600 + GlobalStyle.gDropShadowSize * 2
    height: 500 + GlobalStyle.gDropShadowSize * 2
    title: O_VlLan.lanValue(O_VlLan.curLanIndex, "VL10317", "详情")
    flags: Qt.FramelessWindowHint | Qt.Window | Qt.WindowMinimizeButtonHint
           | ((typeof O_vlMeetingStatus !== "undefined" && O_vlMeetingStatus && O_vlMeetingStatus.meetingType === 2)
              ? Qt.WindowStaysOnTopHint : 0)
    objectName: "HistoricalMeetingInfoWin"
    titleBar: null

    Component {
        id: comTitle
        VlWindowTitle {
            titleText: win.title
            maxEnable: false
        }
    }
    Component {
        id: comContent
        HistoricalMeetingInfo { window: win }
    }

    Connections {
        target: O_HisMeetingMgr
        function onSignalShow() {
            win.titleBar = comTitle
            win.content = comContent
            win.x = O_vlScreen.priX + (O_vlScreen.priW - win.width) / 2 + QmlJsFun.getRandomInt(1, 30)
            win.y = O_vlScreen.priY + (O_vlScreen.priH - win.height) / 2 + QmlJsFun.getRandomInt(1, 30)
            win.visible = true
            win.preShow()
        }
        function onSignalActive() { win.requestActivate() }
        function onSignalMinimize() { win.showMinimized() }
        function onSignalClose() { win.preClose() }
        function onSignalImmediateClose() { win.immediateClose() }
    }
    onSignalRealShow: O_HisMeetingMgr.setShowState(true)
    onSignalRealClose: {
        win.titleBar = null
        win.content = null
        win.hide()
        O_HisMeetingMgr.setShowState(false)
    }
}
