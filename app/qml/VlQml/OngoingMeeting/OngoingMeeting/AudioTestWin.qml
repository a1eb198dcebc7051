// Window of O_AudioTestMgr: the in-meeting audio window, the call-in numbers
// and the audio test (MeetingAudioContainer). Frameless and above the meeting;
// shown centred on the primary screen.
import QtQuick 2.15
import QtQuick.Window 2.15
import Controls 1.0
import Globle 1.0

VlWindow {
    id: win
    objectName: "AudioTestWin"
    // Bypassing the window manager is left out here: under one, the window
    // would never be made active and its lists and sliders would get no keys.
    flags: Qt.Window | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    x: O_AudioTestMgr.nX
    y: O_AudioTestMgr.nY
    width: 491 + GlobalStyle.gDropShadowSize * 2
    height: 512 + GlobalStyle.gDropShadowSize * 2
    title: O_VlLan.lanValue(O_VlLan.curLanIndex, "VL10508", "音频")
    titleBar: null

    Component {
        id: comTitle
        VlWindowTitle {
            titleText: win.title
            minEnable: false
            maxEnable: false
        }
    }
    Component {
        id: comContent
        Loader {
            id: audioLoader
            objectName: "meetingAudioLoader"
            source: "qrc:/VlQml/VlQml/Setting/Setting/MeetingAudioContainer.qml"
            Connections {
                target: audioLoader.item
                function onCloseRequested() { win.preClose() }
            }
        }
    }

    Connections {
        target: O_AudioTestMgr
        function onSignalShow() {
            win.titleBar = comTitle
            win.content = comContent
            // Centred before it maps, so that no other place is ever seen.
            win.x = O_vlScreen.priX + (O_vlScreen.priW - win.width) / 2
            win.y = O_vlScreen.priY + (O_vlScreen.priH - win.height) / 2
            win.visible = true
            // Shown again it must come above the meeting window opened since.
            win.raise()
            win.requestActivate()
            win.preShow()
        }
        function onSignalActive() { win.requestActivate() }
        function onSignalClose() { win.preClose() }
        function onSignalImmediateClose() { win.immediateClose() }
        function onSignalMinimize() { win.showMinimized() }
    }
    onSignalRealShow: O_AudioTestMgr.setShowState(true)
    onSignalRealClose: {
        win.titleBar = null
        win.content = null
        win.hide()
        O_AudioTestMgr.setShowState(false)
    }
}
