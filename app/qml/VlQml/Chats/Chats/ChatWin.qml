// The chat window: a frameless window holding the chat container; driven by
// O_ChatsContentWinMgr. It opens at its minimum size near the centre of the
// primary screen and goes back to that size when it closes.
import QtQuick 2.15
import QtQuick.Window 2.15
import Controls 1.0
import Globle 1.0

VlWindow {
    id: theWin

    readonly property int baseMinWidth: 560 + GlobalStyle.gDropShadowSize
    readonly property int baseMinHeight: 571 + GlobalStyle.gDropShadowSize

    objectName: "ChatWin"
    resizeEnable: true
    width: baseMinWidth
    height: baseMinHeight
    minimumWidth: baseMinWidth
    minimumHeight: baseMinHeight
    flags: Qt.Window | Qt.FramelessWindowHint | Qt.WindowMinimizeButtonHint
           | (O_vlMeetingStatus.meetingType === 2 ? Qt.WindowStaysOnTopHint : 0)
    title: O_VlLan.lanValue(O_VlLan.curLanIndex, "VL00150", "聊天")
    titleBar: null

    Component {
        id: comTitle
        VlWindowTitle {
            titleText: theWin.title
            maxEnable: false
            onCloseClicked: O_ChatsContentWinMgr.close()
        }
    }
    Component {
        id: comContent
        ChatContainer { chatWin: theWin }
    }

    Connections {
        target: O_ChatsContentWinMgr
        function onSignalShow() {
            theWin.titleBar = comTitle
            theWin.content = comContent
            theWin.x = O_vlScreen.priX + (O_vlScreen.priW - theWin.width) / 2 + QmlJsFun.getRandomInt(1, 40)
            theWin.y = O_vlScreen.priY + (O_vlScreen.priH - theWin.height) / 2 + QmlJsFun.getRandomInt(1, 40)
            theWin.visible = true
            theWin.preShow()
        }
        function onSignalActive() {
            if (theWin.visibility === Window.Minimized)
                theWin.showNormal()
            theWin.requestActivate()
            theWin.show()
        }
        function onSignalClose() { theWin.preClose() }
        function onSignalImmediateClose() { theWin.immediateClose() }
        function onSignalMinimize() { theWin.showMinimized() }
    }
    onSignalRealShow: {
        theWin.requestActivate()
        O_ChatsContentWinMgr.setShowState(true)
    }
    onSignalRealClose: {
        // The window's chats close with it.
        O_ChatsDataMgr.chatsContentImpl().closeAllChat()
        theWin.titleBar = null
        theWin.content = null
        theWin.hide()
        theWin.minimumWidth = baseMinWidth
        theWin.width = baseMinWidth
        theWin.height = baseMinHeight
        O_ChatsContentWinMgr.setShowState(false)
    }
}
