// The invitation window of a guest (O_NoLoginInvitationMgr): mail client,
// web mail and copies of the invitation and the link. It stays on top while
// the user is in a meeting.
import QtQuick 2.15
import QtQuick.Window 2.15
import Controls 1.0
import Globle 1.0

VlWindow {
    id: win
    objectName: "VlNoLoginInvitationWin"

    readonly property bool inMeeting: typeof O_vlMeetingStatus !== "undefined" && O_vlMeetingStatus
                                      ? O_vlMeetingStatus.isInMeeting : false

    width: 400 + GlobalStyle.gDropShadowSize * 2
    height: 294 + GlobalStyle.gDropShadowSize * 2
    title: O_VlLan.lanValue(O_VlLan.curLanIndex, "VL10490", "邀请与会者")
    flags: Qt.Window | Qt.FramelessWindowHint | (win.inMeeting ? Qt.WindowStaysOnTopHint : 0)
    titleBar: null

    Component {
        id: comTitle
        VlWindowTitle {
            objectName: "noLoginInvitationTitle"
            titleText: win.title
            maxEnable: false
            minEnable: false
        }
    }
    Component {
        id: comContent
        VlNoLoginInvitationContent { window: win }
    }

    Connections {
        target: O_NoLoginInvitationMgr
        function onSignalShow() {
            win.titleBar = comTitle
            win.content = comContent
            win.x = O_vlScreen.priX + (O_vlScreen.priW - win.width) / 2 + Math.floor(Math.random() * 40) + 1
            win.y = O_vlScreen.priY + (O_vlScreen.priH - win.height) / 2 + Math.floor(Math.random() * 40) + 1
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
    onSignalRealShow: O_NoLoginInvitationMgr.setShowState(true)
    onSignalRealClose: {
        win.titleBar = null
        win.content = null
        win.hide()
        O_NoLoginInvitationMgr.setShowState(false)
    }
}
