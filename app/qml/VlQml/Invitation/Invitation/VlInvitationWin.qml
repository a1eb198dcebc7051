// The meeting invitation window of O_InvitationMgr: invitations by contacts
// and by e-mail for the manager's room. It stays on top while the user is in
// a meeting.
import QtQuick 2.15
import QtQuick.Window 2.15
import Controls 1.0
import Globle 1.0

VlWindow {
    id: win
    objectName: "VlInvitationWin"

    readonly property bool inMeeting: typeof O_vlMeetingStatus !== "undefined" && O_vlMeetingStatus
                                      ? O_vlMeetingStatus.isInMeeting : false

    width: 813 + GlobalStyle.gDropShadowSize * 2
    height: 580 + GlobalStyle.gDropShadowSize * 2
    title: O_VlLan.lanValue(O_VlLan.curLanIndex, "VL10490", "邀请与会者")
    flags: Qt.Window | Qt.FramelessWindowHint | (win.inMeeting ? Qt.WindowStaysOnTopHint : 0)
    titleBar: null

    Component {
        id: comTitle
        VlWindowTitle {
            objectName: "invitationTitle"
            titleText: win.title
            maxEnable: false
            minEnable: false
        }
    }
    Component {
        id: comContent
        InvitationContainer { window: win }
    }

    Connections {
        target: O_InvitationMgr
        function onSignalShow() {
            win.titleBar = comTitle
            win.content = comContent
            win.x = O_vlScreen.priX + (O_vlScreen.priW - win.width) / 2 + Math.floor(Math.random() * 30) + 1
            win.y = O_vlScreen.priY + (O_vlScreen.priH - win.height) / 2 + Math.floor(Math.random() * 30) + 1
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
    onSignalRealShow: {
        O_InvitationMgr.setShowState(true)
        if (win.contentBarObj && typeof win.contentBarObj.windowShown === "function")
            win.contentBarObj.windowShown()
    }
    onSignalRealClose: {
        win.titleBar = null
        win.content = null
        win.hide()
        O_InvitationMgr.setShowState(false)
    }
}
