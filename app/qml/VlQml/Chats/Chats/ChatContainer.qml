// Content of the chat window: the open chats on the left (shown when more
// than one is open), the selected chat's header, messages and input on the
// right. Everything goes through O_ChatsDataMgr.chatsContentImpl().
import QtQuick 2.15
import QtQuick.Controls 2.15
import Controls 1.0
import Globle 1.0

VlContent {
    id: container

    property var chatWin: null
    readonly property var chatsContentImpl: O_ChatsDataMgr.chatsContentImpl()
    readonly property var chatsListModel: O_ChatsDataMgr.chatsListModel()
    readonly property var openModel: chatsContentImpl.chatsOpenListModel()
    property real curUserId: -1
    property int rowsRevision: 0
    property var listModelData: {
        rowsRevision
        return chatsListModel.findListModelDataById(curUserId, O_ChatsContentWinMgr.source)
    }
    readonly property var contentModel: listModelData ? listModelData.contentModel : null
    property int historyRows: 0
    property bool wideOpen: false
    // The time headings are measured against (tests set it).
    property date nowTime: new Date()

    objectName: "chatContainer"

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }

    // A heading: today only the time; otherwise "Mar 05, 2017 09:07 AM".
    function headingText(when) {
        if (!when || isNaN(when.getTime())) return ""
        var lanIndex = O_VlLan.curLanIndex
        var h = when.getHours()
        var time = QmlJsFun.fix(QmlJsFun.theHoursTo12(h, GlobalStyle.gTimeMode), 2) + ":" + QmlJsFun.fix(when.getMinutes(), 2)
        var ap = QmlJsFun.apText(h, GlobalStyle.gTimeMode, lanIndex)
        if (ap.length > 0) time += " " + ap
        if (QmlJsFun.sameDay(when, nowTime)) return time
        var month = QmlJsFun.lanLocale(lanIndex).monthName(when.getMonth(), Locale.ShortFormat)
        return month + " " + QmlJsFun.fix(when.getDate(), 2) + (lanIndex === 1 ? "日" : "") + ", "
                + when.getFullYear() + " " + time
    }
    // A section key (the group time as text: seconds since 1970, or a date
    // text) back to a date.
    function sectionDate(text) {
        if (/^-?\d+$/.test(text)) return new Date(Number(text) * 1000)
        var m = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})/.exec(text)
        if (!m) return new Date(text)
        if (/Z$|[+-]\d{2}:?\d{2}$/.test(text)) return new Date(text)
        return new Date(+m[1], +m[2] - 1, +m[3], +m[4], +m[5], +m[6])
    }
    function send() {
        var text = QmlJsFun.trim(input.text)
        if (text.length > 0 && listModelData) {
            chatsContentImpl.sendChatMsg(listModelData.clientId, listModelData.source, text)
            msgView.positionViewAtEnd()
        }
        input.text = ""
    }
    function updateWidth() {
        if (!chatWin) return
        var wide = openModel.count() > 1
        if (wide === wideOpen) return
        wideOpen = wide
        if (wide) {
            chatWin.width = chatWin.width + 240
            chatWin.minimumWidth = chatWin.baseMinWidth + 240
        } else {
            chatWin.minimumWidth = chatWin.baseMinWidth
            chatWin.width = Math.max(chatWin.baseMinWidth, chatWin.width - 240)
        }
    }

    Connections {
        target: chatWin
        function onSignalRealShow() {
            chatsContentImpl.addChatsUser(O_ChatsContentWinMgr.clientId, O_ChatsContentWinMgr.source,
                                          O_ChatsContentWinMgr.from)
            input.forceActiveFocus()
        }
    }
    Connections {
        target: O_ChatsContentWinMgr
        function onCurrentChatInfoChanged(id, source, from) {
            if (O_ChatsContentWinMgr.showState())
                chatsContentImpl.addChatsUser(id, source, from)
        }
    }
    Connections {
        target: openModel
        function onRowsInserted() { container.updateWidth() }
        function onRowsRemoved() { container.updateWidth() }
        function onModelReset() { container.updateWidth() }
    }
    // A row brought to the top is taken out and put back in one call: a
    // removal is looked at only once that call is over, so that a moving chat
    // neither blanks the window nor counts as deleted (and closes).
    function rowsChanged() { rowsRevision++ }
    Connections {
        target: chatsListModel
        function onRowsInserted() { container.rowsRevision++ }
        function onRowsRemoved() { Qt.callLater(container.rowsChanged) }
        function onRowsMoved() { container.rowsRevision++ }
        function onModelReset() { container.rowsRevision++ }
    }
    Connections {
        target: chatsContentImpl
        function onLoadHistoryMsgEnd(msgClientId, msgSrouce) {
            if (msgClientId !== O_ChatsContentWinMgr.clientId || msgSrouce !== O_ChatsContentWinMgr.source) return
            keepTopTimer.added = msgView.count - container.historyRows
            keepTopTimer.start()
        }
        function onChatsContentViewAtEnd(msgClientId, msgSrouce) {
            if (msgClientId === O_ChatsContentWinMgr.clientId && msgSrouce === O_ChatsContentWinMgr.source)
                msgView.positionViewAtEnd()
        }
    }
    Connections {
        target: O_ChatsDataMgr.chatsImpl()
        function onChatsMsgRecived(msgClientId, msgSrouce) {
            if (msgClientId !== O_ChatsContentWinMgr.clientId || msgSrouce !== O_ChatsContentWinMgr.source) return
            if (msgView.atYEnd) msgView.positionViewAtEnd()
            else newMsgBadge.shown = true
        }
    }
    Timer {
        id: keepTopTimer
        property int added: 0
        interval: 2
        onTriggered: msgView.positionViewAtIndex(Math.max(0, added), ListView.Beginning)
    }

    // ---- left column: the open chats ----
    Rectangle {
        id: openColumn
        objectName: "openChats"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: openView.count > 1 ? 240 : 0
        opacity: openView.count > 1 ? 1 : 0
        clip: true
        color: "white"
        Behavior on width { NumberAnimation { duration: 60 } }
        Behavior on opacity { NumberAnimation { duration: 200 } }
        ListView {
            id: openView
            objectName: "openView"
            width: 240
            height: parent.height
            model: container.openModel
            delegate: VlChatsItemDelegate {
                id: openRow
                readonly property real rowId: model.clientId
                readonly property int rowSource: model.source
                width: 240
                height: 60
                listViewObj: openView
                removeEnable: true
                enableSelect: true
                chatData: { container.rowsRevision; return container.chatsListModel.findListModelDataById(rowId, rowSource) }
                tooltips: chatData ? chatData.clientName : ""
                selected: rowId === O_ChatsContentWinMgr.clientId && rowSource === O_ChatsContentWinMgr.source
                property bool hadData: false
                // What switchChat was last told for this row (null: nothing yet).
                property var reported: null
                onSelectedChanged: openRow.report()
                function report() {
                    if (reported === selected) return
                    reported = selected
                    container.chatsContentImpl.switchChat(rowId, rowSource, selected)
                    if (selected) {
                        container.curUserId = rowId
                        input.forceActiveFocus()
                    }
                }
                onChatDataChanged: {
                    if (chatData) hadData = true
                    else if (hadData) container.chatsContentImpl.closeChat(index, rowId, rowSource)
                }
                onItemClicked: {
                    O_ChatsContentWinMgr.clientId = rowId
                    O_ChatsContentWinMgr.source = rowSource
                }
                onItemRemove: container.chatsContentImpl.closeChat(index, rowId, rowSource)
                Component.onCompleted: if (selected) report()
            }
        }
    }

    // ---- right: header, messages, input ----
    Item {
        id: chatArea
        anchors.left: openColumn.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom

        Item {
            id: header
            objectName: "chatHeader"
            anchors.left: parent.left
            anchors.right: parent.right
            height: 60
            Text {
                id: headerName
                objectName: "headerName"
                x: 20
                y: 10
                width: parent.width - 80
                elide: Text.ElideRight
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.underline: container.listModelData !== null && container.listModelData.source === 0
                color: "#333333"
                text: {
                    var t = container.listModelData ? container.listModelData.clientName : ""
                    return t.length > 4096 ? t.substring(0, 4096) : t
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: container.listModelData !== null && container.listModelData.source === 0
                    cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onClicked: container.chatsContentImpl.openContactsDetail(container.listModelData.clientId,
                                                                            container.listModelData.isFriend)
                }
            }
            Text {
                objectName: "headerState"
                anchors.left: headerName.left
                anchors.top: headerName.bottom
                anchors.topMargin: 4
                readonly property int state: container.listModelData ? container.listModelData.userState : -1
                // Without the IM service nobody's presence is known: say that instead.
                readonly property bool linked: container.chatsContentImpl.imConnected
                visible: state >= 0 || !linked
                font.pixelSize: 12
                color: !linked ? "#f74c31" : state === 1 ? "#30Ae78" : state === 2 ? "red" : "#888888"
                text: !linked ? container.lan("VL90868", "聊天已断开，正在重新连接…")
                              : state === 1 ? container.lan("VL10186", "在线")
                              : state === 2 ? container.lan("VL10079", "会议中") : container.lan("VL10379", "离线")
            }
            Image {
                id: meetButton
                objectName: "startMeetingButton"
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 24
                enabled: !O_vlMeetingStatus.isInMeeting
                source: !enabled ? "qrc:/im/image/skin/im/chatStartMeeting_disable.png"
                                 : meetArea.containsMouse ? "qrc:/im/image/skin/im/chatStartMeeting_hover.png"
                                                          : "qrc:/im/image/skin/im/chatStartMeeting_normal.png"
                ToolTip.text: container.lan("VL10214", "开始会议")
                ToolTip.visible: meetArea.containsMouse
                MouseArea {
                    id: meetArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: if (container.listModelData)
                                   container.chatsContentImpl.startMeeting(container.listModelData.clientId)
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: "#ebebeb"
            }
        }

        ListView {
            id: msgView
            objectName: "msgView"
            anchors.top: header.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: inputArea.top
            clip: true
            model: container.contentModel
            cacheBuffer: Math.max(0, contentHeight)
            ScrollBar.vertical: ScrollBar { width: 5 }
            delegate: VlChatsContentItemDelegate {
                width: msgView.width
                name: own ? (O_LoginUserMgr.loginUser() ? O_LoginUserMgr.loginUser().displayName : "")
                          : (container.listModelData ? container.listModelData.clientName : "")
                headColor: own ? (O_LoginUserMgr.loginUser() ? O_LoginUserMgr.loginUser().headColor : "#999999")
                               : (container.listModelData ? container.listModelData.headColor : "#999999")
                onReSend: container.chatsContentImpl.reSendChatMsg(container.listModelData.clientId,
                                                                   container.listModelData.source, index)
            }
            section.property: "groupTime"
            section.delegate: Item {
                width: msgView.width
                height: 30
                Text {
                    objectName: "sectionHeading"
                    anchors.centerIn: parent
                    font.pixelSize: 14
                    color: "#888888"
                    text: container.headingText(container.sectionDate(section))
                }
            }
            onCountChanged: positionViewAtEnd()
            onAtYEndChanged: if (atYEnd) newMsgBadge.shown = false
            onMovementEnded: {
                if (atYBeginning && container.listModelData) {
                    container.historyRows = count
                    container.chatsContentImpl.loadHistoryChatsMsg(O_ChatsContentWinMgr.clientId,
                                                                   O_ChatsContentWinMgr.source, 1)
                }
            }
        }
        Rectangle {
            id: newMsgBadge
            objectName: "newMsgBadge"
            property bool shown: false
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.bottom: inputArea.top
            anchors.bottomMargin: 10
            width: 59
            height: shown ? 24 : 0
            visible: shown
            color: "#bbf74c31"
            clip: true
            Behavior on height { NumberAnimation { duration: 200 } }
            Text {
                anchors.centerIn: parent
                color: "white"
                font.pixelSize: 12
                text: container.lan("VL00532", "新消息")
            }
            MouseArea {
                anchors.fill: parent
                onClicked: { msgView.positionViewAtEnd(); newMsgBadge.shown = false }
            }
        }

        Rectangle {
            id: inputArea
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 114
            color: "white"
            Rectangle { width: parent.width; height: 1; color: "#ebebeb" }
            ScrollView {
                anchors.fill: parent
                anchors.margins: 10
                anchors.bottomMargin: 44
                TextArea {
                    id: input
                    objectName: "chatInput"
                    font.pixelSize: 14
                    wrapMode: TextEdit.WrapAnywhere
                    textFormat: TextEdit.PlainText
                    selectByMouse: true
                    focus: true
                    onTextChanged: {
                        if (length > 1024) {
                            text = text.substring(0, 1024)
                            cursorPosition = length
                            limitNote.visible = true
                        } else if (length < 1024) {
                            limitNote.visible = false
                        }
                    }
                    Keys.onPressed: {
                        if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter) return
                        if (event.modifiers & Qt.ControlModifier) {
                            insert(cursorPosition, "\n")
                        } else {
                            container.send()
                        }
                        event.accepted = true
                    }
                }
            }
            // Says why a longer text was cut; goes once the text is shorter.
            Text {
                id: limitNote
                objectName: "inputLimitNote"
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: sendButton.left
                anchors.rightMargin: 10
                anchors.verticalCenter: sendButton.verticalCenter
                visible: false
                color: "#f74c31"
                font.pixelSize: 12
                elide: Text.ElideRight
                text: container.lan("VL90866", "消息最多 1024 个字符，超出部分已删去。")
            }
            Button {
                id: sendButton
                objectName: "sendButton"
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 8
                width: 80
                height: 30
                text: container.lan("VL10168", "发送")
                enabled: QmlJsFun.trim(input.text).length > 0
                onClicked: container.send()
            }
        }
    }

    // Busy cover while a request the window waits for is under way.
    Rectangle {
        objectName: "busyCover"
        anchors.fill: parent
        visible: container.chatsContentImpl.loading
        color: "silver"
        opacity: 0.6
        MouseArea { anchors.fill: parent; hoverEnabled: true; preventStealing: true }
        BusyIndicator { anchors.centerIn: parent; running: parent.visible }
    }
}
