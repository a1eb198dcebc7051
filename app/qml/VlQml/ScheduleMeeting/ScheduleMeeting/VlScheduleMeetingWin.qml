// Window of O_vlScheduleMeetingWinMgr: schedules a new meeting (roomId 0) or
// edits one. Kept on top while a meeting window of type 2 runs.
import QtQuick 2.15
import QtQuick.Window 2.15
import Controls 1.0
import Globle 1.0

VlWindow {
    id: win

    readonly property bool editing: Number(O_vlScheduleMeetingWinMgr.roomId) !== 0
    readonly property bool keepOnTop: typeof O_vlMeetingStatus !== "undefined" && O_vlMeetingStatus
                                      && O_vlMeetingStatus.meetingType === 2

    width: 600 + GlobalStyle.gDropShadowSize * 2
    height: 560 + GlobalStyle.gDropShadowSize * 2
    title: win.editing ? O_VlLan.lanValue(O_VlLan.curLanIndex, "VL00117", "编辑会议")
                       : O_VlLan.lanValue(O_VlLan.curLanIndex, "VL10512", "预约会议")
    flags: win.keepOnTop ? (Qt.FramelessWindowHint | Qt.Window | Qt.WindowStaysOnTopHint)
                         : (Qt.FramelessWindowHint | Qt.Window)
    titleBar: null

    Component {
        id: comTitle
        VlWindowTitle {
            titleText: win.title
            maxEnable: false
            minEnable: false
            onCloseClicked: win.preClose()
        }
    }
    Component {
        id: comContent
        VlScheduleMeetingContainer {
            focus: true
            onCloseRequested: win.preClose()
        }
    }

    Connections {
        target: O_vlScheduleMeetingWinMgr
        function onSignalShow() {
            win.titleBar = comTitle
            win.content = comContent
            win.x = O_vlScreen.priX + (O_vlScreen.priW - win.width) / 2
            win.y = O_vlScreen.priY + (O_vlScreen.priH - win.height) / 2
            win.visible = true
            win.preShow()
            win.requestActivate()
        }
        function onSignalActive() { win.requestActivate() }
        function onSignalClose() { win.preClose() }
        function onSignalImmediateClose() { win.immediateClose() }
        function onSignalMinimize() { win.showMinimized() }
    }
    onSignalRealShow: O_vlScheduleMeetingWinMgr.setShowState(true)
    onSignalRealClose: {
        win.titleBar = null
        win.content = null
        win.hide()
        O_vlScheduleMeetingWinMgr.setShowState(false)
    }
}
