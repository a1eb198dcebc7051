// The home window of a logged-in user: narrow, frameless, at the right of
// the primary screen; driven by O_vlMainWinMgr.
import QtQuick 2.15
import QtQuick.Window 2.15
import Controls 1.0
import Globle 1.0

VlWindow {
    id: mainWin

    property bool destroyMark: false

    objectName: "VlMainWin"
    width: 352 + GlobalStyle.gDropShadowSize * 2
    height: 682 + GlobalStyle.gDropShadowSize * 2
    // Room for the title, the user's row, the search field, the home page's
    // four buttons and the tab bar: smaller, the pages would overlap.
    minimumWidth: 352 + GlobalStyle.gDropShadowSize * 2
    minimumHeight: 520 + GlobalStyle.gDropShadowSize * 2
    flags: Qt.Window | Qt.FramelessWindowHint | Qt.WindowMinimizeButtonHint
           | (O_vlMeetingStatus.meetingType === 2 ? Qt.WindowStaysOnTopHint : 0)
    title: O_VlLan.lanValue(O_VlLan.curLanIndex, "VL10522", "Velmora")
    titleBar: null

    Component {
        id: comTitle
        VlWindowTitle {
            titleText: mainWin.title
            maxEnable: false
            closeOpaType: 2
            onCloseClicked: O_vlMainWinMgr.userClose()
        }
    }
    Component {
        id: comContent
        VlMainContainer {}
    }

    Component.onCompleted: {
        titleBar = comTitle
        content = comContent
        // A screen lower than the window (1366 x 768, or any screen at twice
        // the scale) gets a window no taller than the screen, moved up so
        // that its tab bar stays on the screen.
        height = Math.max(minimumHeight, Math.min(height, O_vlScreen.priH))
        x = O_vlScreen.priW - width - 30
        y = Math.max(O_vlScreen.priY,
                     Math.min(Math.floor(O_vlScreen.priH * 0.13), O_vlScreen.priY + O_vlScreen.priH - height))
        visible = true
        preShow()
    }

    Connections {
        target: O_vlMainWinMgr
        function onSignalClose() { mainWin.preClose() }
        function onSignalImmediateClose() { mainWin.immediateClose() }
        function onSignalShow() {
            mainWin.titleBar = comTitle
            mainWin.content = comContent
            mainWin.visible = true
            mainWin.destroyMark = false
            mainWin.preShow()
        }
        function onSignalActive() {
            if (mainWin.visibility === Window.Minimized)
                mainWin.showNormal()
            mainWin.visible = true
            mainWin.preShow()
            mainWin.requestActivate()
            mainWin.raise()
        }
        function onSignalDestroy() {
            mainWin.destroyMark = true
            mainWin.preClose()
        }
        function onSignalMinimize() { mainWin.showMinimized() }
    }
    Connections {
        target: O_vlMainWinMgr.mainWinImpl()
        function onSigToastMsg(toastMsg) { VlToastMgr.showToast(mainWin, false, toastMsg, 3000) }
    }

    // The window manager's close is the user's close too.
    onClosing: {
        if (!destroyMark) {
            close.accepted = false
            O_vlMainWinMgr.userClose()
        }
    }

    onSignalRealShow: O_vlMainWinMgr.setShowState(true)
    onSignalRealClose: {
        if (destroyMark) {
            titleBar = null
            content = null
            close()
        } else {
            hide()
        }
        O_vlMainWinMgr.setShowState(false)
    }
}
