// Window of O_AudioTestMgr: the in-meeting audio window, the call-in numbers
// and the audio test (MeetingAudioContainer), placed where the manager says.
import QtQuick 2.15
import QtQuick.Window 2.15
import Controls 1.0
import Globle 1.0

VlWindow {
    id: win
    width: 490 + GlobalStyle.gDropShadowSize * 2
    height: 520 + GlobalStyle.gDropShadowSize * 2
    title: O_VlLan.lanValue(O_VlLan.curLanIndex, "VL10333", "测试音频")
    titleBar: null

    Component {
        id: comTitle
        VlWindowTitle { titleText: win.title }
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
            var placed = O_AudioTestMgr.nX !== 0 || O_AudioTestMgr.nY !== 0
            win.x = placed ? O_AudioTestMgr.nX : O_vlScreen.priX + (O_vlScreen.priW - win.width) / 2
            win.y = placed ? O_AudioTestMgr.nY : O_vlScreen.priY + (O_vlScreen.priH - win.height) / 2
            win.visible = true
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
