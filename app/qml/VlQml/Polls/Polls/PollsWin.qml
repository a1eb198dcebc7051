// The polls window of O_PollsWinMgr: the poll list, one poll and the launch
// form in a page stack. It stays on top while the user is in a meeting.
import QtQuick 2.15
import QtQuick.Window 2.15
import Controls 1.0
import Globle 1.0

VlWindow {
    id: win
    objectName: "PollsWin"

    readonly property bool inMeeting: typeof O_vlMeetingStatus !== "undefined" && O_vlMeetingStatus
                                      ? O_vlMeetingStatus.isInMeeting : false

    width: 400 + GlobalStyle.gDropShadowSize
    height: 480 + GlobalStyle.gDropShadowSize
    title: O_VlLan.lanValue(O_VlLan.curLanIndex, "VL00919", "投票列表")
    flags: Qt.Window | Qt.FramelessWindowHint | (win.inMeeting ? Qt.WindowStaysOnTopHint : 0)
    titleBar: null

    Component {
        id: comTitle
        VlWindowTitle {
            objectName: "pollsTitle"
            titleText: win.title
            maxEnable: false
            minEnable: false
        }
    }
    Component {
        id: comContent
        PollsContainer { window: win }
    }

    Connections {
        target: O_PollsWinMgr
        function onSignalShow() {
            win.titleBar = comTitle
            win.content = comContent
            win.x = O_vlScreen.priX + (O_vlScreen.priW - win.width) / 2 + QmlJsFun.getRandomInt(1, 40)
            win.y = O_vlScreen.priY + (O_vlScreen.priH - win.height) / 2 + QmlJsFun.getRandomInt(1, 40)
            win.visible = true
            win.preShow()
        }
        function onSignalActive() {
            win.raise()
            win.requestActivate()
        }
        function onSignalClose() { win.preClose() }
        function onSignalImmediateClose() { win.immediateClose() }
        function onSignalMinimize() { win.showMinimized() }
    }
    onSignalRealShow: O_PollsWinMgr.setShowState(true)
    onSignalRealClose: {
        win.titleBar = null
        win.content = null
        win.hide()
        O_PollsWinMgr.setShowState(false)
    }
}
