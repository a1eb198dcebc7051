// One chat row: avatar, name, time of the last message, the last message,
// the unread badge and an optional remove button. Used by the chats page and
// by the chat window's list of open chats. chatData is the row object (a
// ChatsListModelData, or null). Names and messages are plain text; a message
// longer than 4096 characters is shown cut.
import QtQuick 2.15
import Globle 1.0

Rectangle {
    id: root

    signal itemClicked()
    signal itemDoubleClicked()
    signal itemRightClicked(var mouse)
    signal itemRemove()

    property var chatData: null
    property var listViewObj: null
    property var opaMenu: null
    property bool removeEnable: false
    property bool enableSelect: false
    property bool selected: false
    property string tooltips: ""
    property bool tooltipsDefaultRect: true
    property color __chatsItemNormalColor: "white"
    property color __chatsItemHoverColor: "#e8e8e8"
    property color __chatsItemPressedColor: "#e8e8e8"
    property color __chatsItemSelectColor: "#e8e8e8"
    property color _separateColor: "#ebebeb"
    property bool __separateLineVisible: true
    // The time the row's dates are measured against (tests set it).
    property date nowTime: new Date()

    readonly property string name: chatData ? chatData.clientName : ""
    readonly property int unread: chatData ? chatData.unReadCount : 0
    readonly property bool hovered: rowArea.containsMouse || removeArea.containsMouse
    readonly property bool pressed: rowArea.pressed || removeArea.pressed
    readonly property bool removeShown: removeEnable && hovered

    objectName: "chatsItemDelegate"
    color: enableSelect && selected ? __chatsItemSelectColor
                                    : pressed ? __chatsItemPressedColor
                                              : hovered ? __chatsItemHoverColor : __chatsItemNormalColor
    Behavior on color { ColorAnimation { duration: 80 } }

    function cutText(text) {
        if (text === undefined || text === null) return ""
        return text.length > 4096 ? text.substring(0, 4096) : text
    }
    function firstLetter(text) {
        var t = QmlJsFun.trim(text === undefined || text === null ? "" : String(text))
        return t.length > 0 ? t.charAt(0).toUpperCase() : ""
    }
    // Today: the time of day; any other day (yesterday too): the date.
    function timeText(when, now) {
        if (!when || isNaN(when.getTime())) return ""
        var lan = O_VlLan.curLanIndex
        if (QmlJsFun.sameDay(when, now))
            return QmlJsFun.formatTime(when.getTime() / 1000, GlobalStyle.gTimeMode, lan)
        return QmlJsFun.formatDate(when.getTime() / 1000, lan)
    }

    Item {
        anchors.fill: parent
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        anchors.leftMargin: 15
        anchors.rightMargin: 6

        Rectangle {
            id: avatar
            objectName: "avatar"
            width: 42
            height: 42
            radius: 21
            anchors.verticalCenter: parent.verticalCenter
            color: "transparent"
            border.width: 1
            border.color: root.chatData ? root.chatData.headColor : "transparent"
            Text {
                anchors.centerIn: parent
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: avatar.border.color
                text: root.firstLetter(root.name)
            }
            Rectangle {
                width: 14
                height: 14
                radius: 7
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                color: "transparent"
            }
        }
        Item {
            id: firstLine
            anchors.left: avatar.right
            anchors.leftMargin: 10
            anchors.right: parent.right
            anchors.top: parent.top
            height: parent.height / 2 - 2
            Text {
                id: nameText
                objectName: "nameText"
                anchors.left: parent.left
                anchors.right: timeText.left
                anchors.rightMargin: 6
                anchors.bottom: parent.bottom
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 14
                color: "#333333"
                text: root.cutText(root.name)
            }
            Text {
                id: timeText
                objectName: "timeText"
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.bottom: parent.bottom
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: "#999999"
                text: root.chatData ? root.timeText(root.chatData.lastMsgTime, root.nowTime) : ""
            }
        }
        Item {
            anchors.left: firstLine.left
            anchors.right: parent.right
            anchors.top: firstLine.bottom
            anchors.topMargin: 4
            anchors.bottom: parent.bottom
            Text {
                objectName: "lastMsgText"
                anchors.left: parent.left
                anchors.right: badge.left
                anchors.rightMargin: 10
                anchors.top: parent.top
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 13
                color: "#888888"
                text: root.chatData ? root.cutText(root.chatData.lastMsgContent).replace(/\n/g, " ") : ""
            }
            Rectangle {
                id: badge
                objectName: "unreadBadge"
                anchors.right: removeButton.left
                anchors.rightMargin: 10
                anchors.top: parent.top
                visible: root.unread > 0
                width: root.removeShown ? 0 : 30
                height: 20
                radius: 10
                clip: true
                color: "#f74c31"
                Behavior on width { NumberAnimation { duration: 100 } }
                Text {
                    objectName: "unreadText"
                    anchors.centerIn: parent
                    font.pixelSize: 13
                    color: "white"
                    text: root.unread > 99 ? "99+" : String(root.unread)
                }
            }
            Image {
                id: removeButton
                objectName: "removeButton"
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.top: parent.top
                width: root.removeShown ? implicitWidth : 0
                visible: width > 0
                source: removeArea.containsMouse && !removeArea.pressed ? "qrc:/im/image/skin/im/chatRemoveHover.png"
                                                                       : "qrc:/im/image/skin/im/chatRemoveNormal.png"
                Behavior on width { NumberAnimation { duration: 100 } }
                MouseArea {
                    id: removeArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: root.itemRemove()
                }
            }
        }
    }
    Rectangle {
        visible: root.__separateLineVisible
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: root._separateColor
    }
    MouseArea {
        id: rowArea
        z: -1
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: {
            if (mouse.button === Qt.RightButton) {
                root.itemRightClicked(mouse)
            } else {
                root.forceActiveFocus()
                root.itemClicked()
            }
        }
        onDoubleClicked: if (mouse.button === Qt.LeftButton) root.itemDoubleClicked()
        onExited: Tooltips.hide()
    }
    Timer {
        interval: 1000
        running: root.tooltips.length > 0 && rowArea.containsMouse
        onTriggered: {
            if (root.tooltipsDefaultRect) {
                Tooltips.show(root, 0, root.height, root.width, 24, root.tooltips)
            } else {
                Tooltips.show(root, rowArea.mouseX, rowArea.mouseY + 18, root.width, 24, root.tooltips)
            }
        }
    }
}
