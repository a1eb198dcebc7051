// Window of O_ChoseShringScreenMgr: a titled window that follows its manager until the
// window's own content is built.
import QtQuick 2.15
import QtQuick.Window 2.15
import Controls 1.0
import Globle 1.0

VlWindow {
    id: win
    // No content yet: the manager keeps the window closed.
    readonly property bool placeholder: true

    width: 480 + GlobalStyle.gDropShadowSize * 2
    height: 320 + GlobalStyle.gDropShadowSize * 2
    title: O_VlLan.lanValue(O_VlLan.curLanIndex, "VL10522", "Velmora")
    titleBar: null

    Component {
        id: comTitle
        VlWindowTitle { titleText: win.title }
    }
    Component {
        id: comContent
        VlContent {}
    }

    Connections {
        target: O_ChoseShringScreenMgr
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
    onSignalRealShow: O_ChoseShringScreenMgr.setShowState(true)
    onSignalRealClose: {
        win.titleBar = null
        win.content = null
        win.hide()
        O_ChoseShringScreenMgr.setShowState(false)
    }
}
