// The add-contact window, driven by O_vlAddcontactsWinMgr: a frameless
// window of 600 by 500 whose content (built anew at each showing) is the
// stack of the add page and the import pages. The import pages put the close
// button into back mode (closeOpaType 2) while they run.
import QtQuick 2.15
import QtQuick.Window 2.15
import Controls 1.0
import Globle 1.0

VlWindow {
    id: win
    objectName: "VlAddContactsWin"

    property int closeOpaType: 1
    property string pageTitle: O_VlLan.lanValue(O_VlLan.curLanIndex, "VL10340", "添加联系人")

    width: 600 + GlobalStyle.gDropShadowSize * 2
    height: 500 + GlobalStyle.gDropShadowSize * 2
    flags: Qt.Window | Qt.FramelessWindowHint | (O_vlMeetingStatus.meetingType === 2 ? Qt.WindowStaysOnTopHint : 0)
    title: win.pageTitle
    titleBar: null

    Component {
        id: comTitle
        VlWindowTitle {
            titleText: win.title
            maxEnable: false
            minEnable: false
            closeOpaType: win.closeOpaType
            onCloseClicked: if (win.contentBarObj && win.contentBarObj.closeClicked) win.contentBarObj.closeClicked()
        }
    }
    Component {
        id: comContent
        VlAddContactsContainer { window: win }
    }

    Connections {
        target: O_vlAddcontactsWinMgr
        function onSignalShow() {
            win.closeOpaType = 1
            win.titleBar = comTitle
            win.content = comContent
            win.x = O_vlScreen.priX + (O_vlScreen.priW - win.width) / 2 + QmlJsFun.getRandomInt(1, 40)
            win.y = O_vlScreen.priY + (O_vlScreen.priH - win.height) / 2 + QmlJsFun.getRandomInt(1, 40)
            win.visible = true
            win.preShow()
        }
        function onSignalActive() { win.raise() }
        function onSignalClose() { win.preClose() }
        function onSignalImmediateClose() { win.immediateClose() }
        function onSignalMinimize() { win.showMinimized() }
    }
    onSignalRealShow: O_vlAddcontactsWinMgr.setShowState(true)
    onSignalRealClose: {
        win.titleBar = null
        win.content = null
        win.hide()
        O_vlAddcontactsWinMgr.setShowState(false)
    }
}
