// The participants panel window of O_vlParticipantsWinMgr: the meeting's
// attendee list above an action bar. It stays on top while the user is in a
// meeting.
import QtQuick 2.15
import QtQuick.Window 2.15
import Controls 1.0
import Globle 1.0

VlWindow {
    id: win
    objectName: "VlParticipantsWin"

    readonly property bool inMeeting: typeof O_vlMeetingStatus !== "undefined" && O_vlMeetingStatus
                                      ? O_vlMeetingStatus.isInMeeting : false

    width: 300 + GlobalStyle.gDropShadowSize
    height: 480 + GlobalStyle.gDropShadowSize
    visible: true
    title: O_VlLan.lanValue(O_VlLan.curLanIndex, "VL10162", "参会人")
    flags: Qt.Window | Qt.FramelessWindowHint | (win.inMeeting ? Qt.WindowStaysOnTopHint : 0)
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
        VlParticipantsContainer {}
    }

    Connections {
        target: O_vlParticipantsWinMgr
        function onSignalShow() {
            win.titleBar = comTitle
            win.content = comContent
            win.x = O_vlScreen.priX + (O_vlScreen.priW - win.width) / 2 + O_vlParticipantsWinMgr.randomOffset()
            win.y = O_vlScreen.priY + (O_vlScreen.priH - win.height) / 2 + O_vlParticipantsWinMgr.randomOffset()
            win.visible = true
            win.preShow()
        }
        function onSignalActive() { win.requestActivate() }
        function onSignalClose() { win.preClose() }
        function onSignalImmediateClose() { win.immediateClose() }
        function onSignalMinimize() { win.showMinimized() }
    }
    onSignalRealShow: O_vlParticipantsWinMgr.setShowState(true)
    onSignalRealClose: {
        win.titleBar = null
        win.content = null
        win.hide()
        O_vlParticipantsWinMgr.setShowState(false)
    }
}
