// One message of the chat window: avatar, bubble and send state. Own
// messages (chatsType 0) are laid out right to left. The text is plain,
// read-only and selectable; over 4096 characters it is shown cut.
import QtQuick 2.15
import QtQuick.Controls 2.15
import Globle 1.0

Item {
    id: root

    signal reSend()

    property bool own: model.chatsType === 0
    property bool showName: false
    property string name: ""
    property string headColor: "#999999"
    readonly property int msgState: model.msgState
    readonly property string content: model.msgContent === undefined || model.msgContent === null ? "" : model.msgContent

    objectName: "chatsContentItemDelegate"
    height: column.height + 10
    LayoutMirroring.enabled: own
    LayoutMirroring.childrenInherit: true

    Rectangle {
        id: avatar
        anchors.left: parent.left
        anchors.leftMargin: 10
        y: 5
        width: 42
        height: 42
        radius: 21
        color: "transparent"
        border.width: 1
        border.color: root.headColor
        Text {
            anchors.centerIn: parent
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: root.headColor
            text: {
                var t = QmlJsFun.trim(root.name)
                return t.length > 0 ? t.charAt(0).toUpperCase() : ""
            }
        }
    }
    Column {
        id: column
        anchors.left: avatar.right
        anchors.leftMargin: 8
        y: 5
        spacing: 2
        Text {
            visible: root.showName
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: "#999999"
            text: root.name
        }
        Row {
            spacing: 0
            BorderImage {
                id: bubble
                objectName: "bubble"
                border { left: 14; top: 23; right: 22; bottom: 12 }
                source: root.own ? "qrc:/im/image/skin/im/chatBubbleSelf.png" : "qrc:/im/image/skin/im/chatBubbleOther.png"
                mirror: !root.own
                width: Math.min(measure.contentWidth + 30, root.width - avatar.width - 18 - 30 - 20)
                height: msgText.contentHeight + 20
                // The text's own unwrapped width, measured as the text is laid
                // out: font metrics come out a little short of it, and a
                // bubble that narrow moves a word's last letter to a line of
                // its own. Its widest line when the text has several.
                TextEdit {
                    id: measure
                    visible: false
                    font: msgText.font
                    textFormat: TextEdit.PlainText
                    text: msgText.text
                }
                TextEdit {
                    id: msgText
                    objectName: "msgText"
                    x: 15
                    y: 10
                    width: bubble.width - 30
                    readOnly: true
                    selectByMouse: true
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.WrapAnywhere
                    font.pixelSize: 14
                    color: root.own ? "white" : "#666666"
                    text: root.content.length > 4096 ? root.content.substring(0, 4096) : root.content
                    onActiveFocusChanged: if (!activeFocus) deselect()
                }
            }
            Item {
                id: stateArea
                objectName: "stateArea"
                width: root.msgState !== 0 ? 30 : 0
                height: bubble.height
                BusyIndicator {
                    objectName: "sendingIndicator"
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    visible: root.msgState === 1
                    running: visible
                }
                Image {
                    id: errorIcon
                    objectName: "errorIcon"
                    anchors.centerIn: parent
                    visible: root.msgState === 2
                    source: "qrc:/im/image/skin/im/chatMsgError.png"
                    ToolTip.visible: errorArea.containsMouse
                    ToolTip.delay: 300
                    ToolTip.text: O_VlLan.lanValue(O_VlLan.curLanIndex, "VL90869", "未发送。点击重新发送。")
                    MouseArea {
                        id: errorArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.reSend()
                    }
                }
            }
        }
    }
}
