// The Outlook Calendar window, driven by O_OutlookCalendarWinMgr: a frameless window of 500 by 600 (plus the
// shadow) with only a close button; its content is built anew at each
// showing and starts its work once the window is really shown.
import QtQuick 2.15
import QtQuick.Window 2.15
import Controls 1.0
import Globle 1.0

VlWindow {
    id: win
    objectName: "VlOutlookCalendarWin"

    width: 500 + GlobalStyle.gDropShadowSize * 2
    height: 600 + GlobalStyle.gDropShadowSize * 2
    flags: Qt.Window | Qt.FramelessWindowHint | Qt.WindowMinimizeButtonHint
           | (O_vlMeetingStatus.meetingType === 2 ? Qt.WindowStaysOnTopHint : 0)
    title: "Outlook Calendar"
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
        VlOutlookCalendarContainer { window: win }
    }

    Connections {
        target: O_OutlookCalendarWinMgr
        function onSignalShow() {
            win.titleBar = comTitle
            win.content = comContent
            win.x = O_vlScreen.priX + (O_vlScreen.priW - win.width) / 2
            win.y = O_vlScreen.priY + (O_vlScreen.priH - win.height) / 2
            win.visible = true
            // A window shown again keeps its old place in the stack: bring it
            // above the detail window it was opened from.
            win.raise()
            win.requestActivate()
            win.preShow()
        }
        function onSignalActive() { win.raise(); win.requestActivate() }
        function onSignalClose() { win.preClose() }
        function onSignalImmediateClose() { win.immediateClose() }
        function onSignalMinimize() { win.showMinimized() }
    }
    onSignalRealShow: {
        O_OutlookCalendarWinMgr.setShowState(true)
        // Started after the show has ended: a quick failure closes the window.
        if (win.contentBarObj)
            Qt.callLater(win.contentBarObj.start)
    }
    onSignalRealClose: {
        win.titleBar = null
        win.content = null
        win.hide()
        O_OutlookCalendarWinMgr.setShowState(false)
    }
}
