// The add-device dialog, the window of O_vlAddBrambleDeviceWinMgr.
import QtQuick 2.15
import QtQuick.Window 2.15
import Controls 1.0
import Globle 1.0

VlWindow {
    id: win
    // Above the meeting while the meeting is held on a Bramble device.
    readonly property bool keepOnTop: typeof O_vlMeetingStatus !== "undefined" && O_vlMeetingStatus
                                      && O_vlMeetingStatus.meetingType === 2
    flags: Qt.Window | Qt.FramelessWindowHint | Qt.WindowMinimizeButtonHint
           | (win.keepOnTop ? Qt.WindowStaysOnTopHint : 0)
    objectName: "VlAddBrambleDeviceWin"

    width: 360 + GlobalStyle.gDropShadowSize * 2
    height: 200 + GlobalStyle.gDropShadowSize * 2
    title: O_VlLan.lanValue(O_VlLan.curLanIndex, "VL10342", "添加设备")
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
        VlAddBrambleDeviceContainer {}
    }

    Connections {
        target: O_vlAddBrambleDeviceWinMgr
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
    onSignalRealShow: O_vlAddBrambleDeviceWinMgr.setShowState(true)
    onSignalRealClose: {
        win.titleBar = null
        win.content = null
        win.hide()
        O_vlAddBrambleDeviceWinMgr.setShowState(false)
    }
}
