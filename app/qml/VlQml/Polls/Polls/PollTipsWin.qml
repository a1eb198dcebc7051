// The poll tip of O_PollsTipsWinMgr: tells that a participant launched a
// poll; later lists it, view opens it. Application-modal; on top while the
// user is in a meeting.
import QtQuick 2.15
import QtQuick.Window 2.15
import Controls 1.0
import Globle 1.0

VlWindow {
    id: win
    objectName: "PollTipsWin"

    readonly property bool inMeeting: typeof O_vlMeetingStatus !== "undefined" && O_vlMeetingStatus
                                      ? O_vlMeetingStatus.isInMeeting : false

    width: 352 + GlobalStyle.gDropShadowSize
    height: 200 + GlobalStyle.gDropShadowSize
    title: ""
    modality: Qt.ApplicationModal
    flags: Qt.Window | Qt.FramelessWindowHint | (win.inMeeting ? Qt.WindowStaysOnTopHint : 0)
    titleBar: null

    Component {
        id: comTitle
        VlWindowTitle {
            titleText: ""
            maxEnable: false
            minEnable: false
        }
    }
    Component {
        id: comContent
        PollTipsContainer { window: win }
    }

    Connections {
        target: O_PollsTipsWinMgr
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
    onSignalRealShow: O_PollsTipsWinMgr.setShowState(true)
    onSignalRealClose: {
        win.titleBar = null
        win.content = null
        win.hide()
        O_PollsTipsWinMgr.setShowState(false)
    }
}
