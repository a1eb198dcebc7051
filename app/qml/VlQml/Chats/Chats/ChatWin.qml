// The chat window: a frameless window holding the chat container; driven by
// O_ChatsContentWinMgr. It opens at its minimum size near the centre of the
// primary screen and goes back to that size when it closes.
import QtQuick 2.15
import QtQuick.Window 2.15
import Controls 1.0
import Globle 1.0

VlWindow {
    id: chatWin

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
            titleText: chatWin.title
            maxEnable: false
            onCloseClicked: O_ChatsContentWinMgr.close()
        }
    }
    Component {
        id: comContent
        ChatContainer { chatWin: chatWin }
    }

    Connections {
        target: O_ChatsContentWinMgr
        function onSignalShow() {
            chatWin.titleBar = comTitle
            chatWin.content = comContent
            chatWin.x = O_vlScreen.priX + (O_vlScreen.priW - chatWin.width) / 2 + QmlJsFun.getRandomInt(1, 40)
            chatWin.y = O_vlScreen.priY + (O_vlScreen.priH - chatWin.height) / 2 + QmlJsFun.getRandomInt(1, 40)
            chatWin.visible = true
            chatWin.preShow()
        }
        function onSignalActive() {
            if (chatWin.visibility === Window.Minimized)
                chatWin.showNormal()
            chatWin.requestActivate()
            chatWin.show()
        }
        function onSignalClose() { chatWin.preClose() }
        function onSignalImmediateClose() { chatWin.immediateClose() }
        function onSignalMinimize() { chatWin.showMinimized() }
    }
    onSignalRealShow: O_ChatsContentWinMgr.setShowState(true)
    onSignalRealClose: {
        // The window's chats close with it.
        O_ChatsDataMgr.chatsContentImpl().closeAllChat()
        chatWin.titleBar = null
        chatWin.content = null
        chatWin.hide()
        chatWin.minimumWidth = baseMinWidth
        chatWin.width = baseMinWidth
        chatWin.height = baseMinHeight
        O_ChatsContentWinMgr.setShowState(false)
    }
}
