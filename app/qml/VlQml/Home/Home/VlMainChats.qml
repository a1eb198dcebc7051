// The chats page of the home window: the chat list, newest on top, with its
// context menu; temporary rows (chats opened from the contacts that have no
// message yet) are hidden.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import Controls 1.0
import Globle 1.0
import Chats 1.0

Item {
    id: page

    property string pageKey: "VlMainChats"
    readonly property var chatsListModel: O_ChatsDataMgr.chatsListModel()
    readonly property var chatsImpl: O_ChatsDataMgr.chatsImpl()
    property var menuRow: null

    objectName: "VlMainChats"
    function beforSwitchExit() { return true }
    function afterSwitchEnter() {}
    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }

    ListView {
        id: chatsView
        objectName: "chatsView"
        anchors.fill: parent
        anchors.topMargin: 10
        clip: true
        model: page.chatsListModel
        ScrollBar.vertical: ScrollBar { width: 5 }
        onContentYChanged: if (menu.opened) menu.close()
        delegate: VlChatsItemDelegate {
            id: row
            readonly property bool hidden: chatData !== null && chatData.temporary
            width: chatsView.width
            height: hidden ? 0 : 65
            visible: !hidden
            listViewObj: chatsView
            opaMenu: menu
            chatData: page.chatsListModel.findListModelDataByIndex(index)
            function applyContact() {
                if (!chatData) return
                var contact = O_ImContactsMgr.allContactsModel().findModelDataById(chatData.clientId)
                if (contact) {
                    // A friend without a remark name keeps the name the chat has.
                    if (contact.remarkName.length > 0) {
                        chatData.clientName = contact.remarkName
                        chatData.headColor = contact.headColor
                    }
                    chatData.userState = contact.ustate
                    chatData.isFriend = true
                } else {
                    chatData.isFriend = false
                }
            }
            Component.onCompleted: applyContact()
            Component.onDestruction: if (menu.opened) menu.close()
            Connections {
                target: O_ImContactsMgr
                function onSigContactsUpdated() { row.applyContact() }
            }
            onItemDoubleClicked: page.chatsImpl.startChats(chatData.clientId, chatData.source)
            onItemRightClicked: {
                page.menuRow = chatData
                var p = row.mapToItem(page, mouse.x, mouse.y)
                menu.userOpen(p.x, p.y)
            }
        }
    }

    Text {
        objectName: "emptyText"
        anchors.centerIn: parent
        visible: !page.chatsImpl.loading && chatsView.count - page.chatsListModel.temporaryCount <= 0
        font.pointSize: 16
        color: "#666666"
        text: page.lan("VL00954", "暂无消息")
    }

    VlMenu {
        id: menu
        objectName: "chatsMenu"
        width: 120
        VlMenuItem {
            objectName: "menuChat"
            text: page.lan("VL00150", "聊天")
            enabled: page.menuRow !== null && !page.menuRow.active
            onTriggered: page.chatsImpl.startChats(page.menuRow.clientId, page.menuRow.source)
        }
        VlMenuItem {
            objectName: "menuStartMeeting"
            text: page.lan("VL00111", "开始会议")
            enabled: !O_vlMeetingStatus.isInMeeting
            onTriggered: page.chatsImpl.startMeeting(page.menuRow.clientId)
        }
        VlMenuItem {
            objectName: "menuAddContact"
            text: page.lan("VL00465", "添加到通讯录")
            visible: page.menuRow !== null && !page.menuRow.isFriend
            height: visible ? implicitHeight : 0
            onTriggered: page.chatsImpl.addToContracts(page.menuRow.clientId)
        }
        VlMenuItem {
            objectName: "menuDeleteChat"
            text: page.lan("VL00103", "删除会话")
            onTriggered: page.chatsImpl.deleteChats(page.menuRow.clientId, page.menuRow.source)
        }
    }

    Connections {
        target: page.chatsImpl
        function onSigErrorMsg(errorMsg) {
            if (errorMsg.length > 0) VlToastMgr.showToast(page.Window.window, false, errorMsg, 3000)
        }
    }
}
