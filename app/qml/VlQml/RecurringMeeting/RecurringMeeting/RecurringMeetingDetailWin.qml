// The recurring-meeting detail window of O_RecurringMeetingDetailWinMgr:
// follows its manager's show, close and minimise requests and reports when it
// is really shown or closed.
import QtQuick 2.15
import QtQuick.Window 2.15
import Controls 1.0
import Globle 1.0

VlWindow {
    id: win
    objectName: "RecurringMeetingDetailWin"

    width: 600 + GlobalStyle.gDropShadowSize * 2
    height: 500 + GlobalStyle.gDropShadowSize * 2
    title: O_VlLan.lanValue(O_VlLan.curLanIndex, "VL10317", "详情")
    titleBar: null
    flags: Qt.FramelessWindowHint | Qt.Window | Qt.WindowMinimizeButtonHint
           | (typeof O_vlMeetingStatus !== "undefined" && O_vlMeetingStatus.meetingType === 2
              ? Qt.WindowStaysOnTopHint : 0)

    Component {
        id: comTitle
        VlWindowTitle {
            titleText: win.title
            maxEnable: false
            onCloseClicked: win.preClose()
        }
    }
    Component {
        id: comContent
        RecurringMeetingDetailContainer { window: win }
    }

    Connections {
        target: O_RecurringMeetingDetailWinMgr
        function onSignalShow() {
            win.titleBar = comTitle
            win.content = comContent
            win.x = O_vlScreen.priX + (O_vlScreen.priW - win.width) / 2
            win.y = O_vlScreen.priY + (O_vlScreen.priH - win.height) / 2
            win.visible = true
            win.preShow()
        }
        function onSignalActive() { win.requestActivate() }
        function onSignalClose() { win.preClose() }
        function onSignalImmediateClose() { win.immediateClose() }
        function onSignalMinimize() { win.showMinimized() }
    }
    onSignalRealShow: {
        O_RecurringMeetingDetailWinMgr.setShowState(true)
        if (win.contentBarObj)
            win.contentBarObj.reload()
    }
    onSignalRealClose: {
        win.titleBar = null
        win.content = null
        win.hide()
        O_RecurringMeetingDetailWinMgr.setShowState(false)
    }
}
