// Content of the meeting-information window: the running meeting's name,
// number, host, join link and description; the host may rename the meeting
// and edit its description here.
import QtQuick 2.15
import QtQuick.Window 2.15
import Globle 1.0

Item {
    id: root

    property var impl: typeof O_MeetingInfoMgr !== "undefined" && O_MeetingInfoMgr ? O_MeetingInfoMgr.getImpl() : null
    readonly property bool editable: impl ? impl.titleEditable : false
    property int maxDescChars: 300

    function lan(key, def) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, def) }
    function toast(tips) { if (tips !== "") VlToastMgr.showToast(Window.window, false, tips, 3000) }

    Component.onCompleted: if (impl) impl.load()

    Connections {
        target: root.impl
        function onTitleChanged(str) {
            titleLabel.text = str
            if (titleField.text !== str) titleField.text = str
        }
        function onDescChanged(str) { if (descArea.text !== str) descArea.text = str }
        function onSaveFailed(tips) { root.toast(tips) }
    }

    // The window's drop shadow is cast by what its content paints: an opaque
    // page keeps it at the edges instead of behind every letter.
    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    Column {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 12

        Row {
            spacing: 8
            Text { text: root.lan("VL10081", "会议主题：") }
            Item {
                width: 420; height: titleLabel.height
                Text {
                    id: titleLabel
                    objectName: "titleLabel"
                    visible: !titleField.visible
                    text: root.impl ? root.impl.title : ""
                    color: root.editable ? "#00AEFF" : "#333333"
                    MouseArea {
                        anchors.fill: parent
                        enabled: root.editable
                        cursorShape: root.editable ? Qt.PointingHandCursor : Qt.ArrowCursor
                        onClicked: {
                            titleField.text = titleLabel.text
                            titleField.visible = true
                            titleField.forceActiveFocus()
                        }
                    }
                }
                TextInput {
                    id: titleField
                    objectName: "titleField"
                    width: parent.width
                    visible: false
                    onTextEdited: root.impl.onTitleChanged(text)
                    Keys.onReturnPressed: focus = false
                    Keys.onEnterPressed: focus = false
                    onActiveFocusChanged: {
                        if (activeFocus || !visible) return
                        visible = false
                        root.impl.saveMeetingTitle()
                    }
                }
            }
        }
        Row {
            spacing: 8
            Text { text: root.lan("VL10087", "会议号") + ":" }
            Text { objectName: "numText"; text: root.impl ? root.impl.num : "" }
        }
        Row {
            spacing: 8
            Text { text: root.lan("VL10061", "主席：") }
            Text { objectName: "hostText"; text: root.impl ? root.impl.host : "" }
        }
        Row {
            spacing: 8
            Text { text: root.lan("VL10101", "会议链接：") }
            Text { objectName: "urlText"; width: 420; elide: Text.ElideRight; text: root.impl ? root.impl.url : "" }
        }
        Text { text: root.lan("VL10612", "会议内容：") }
        Rectangle {
            width: parent.width; height: 140
            border.color: "#DDDDDD"
            TextEdit {
                id: descArea
                objectName: "descArea"
                anchors.fill: parent
                anchors.margins: 6
                wrapMode: TextEdit.Wrap
                readOnly: !root.editable
                text: root.impl ? root.impl.desc : ""
                onTextChanged: {
                    if (readOnly) return
                    var i = text.indexOf("\n")
                    if (i >= 0) {
                        var pos = cursorPosition
                        text = text.slice(0, i) + text.slice(i + 1)
                        cursorPosition = Math.max(0, pos - 1)
                        return
                    }
                    if (root.impl.desc !== text) root.impl.setDesc(text)
                }
                onActiveFocusChanged: if (!activeFocus && !readOnly) root.impl.saveMeetingDesc()
            }
        }
        Text {
            objectName: "descTooLong"
            visible: descArea.text.length > root.maxDescChars
            color: "red"
            text: root.lan("VL10587", "最多只能输入300个字符")
        }
        Row {
            spacing: 16
            Rectangle {
                objectName: "copyInfoButton"
                // As wide as its text needs, in any language.
                width: Math.max(160, copyInfoLabel.implicitWidth + 24); height: 32; color: "#00AEFF"; radius: 4
                Text { id: copyInfoLabel; anchors.centerIn: parent; color: "white"; text: root.lan("VL10189", "复制会议信息") }
                MouseArea {
                    anchors.fill: parent
                    onClicked: { root.impl.copyMeetingInfo(); root.toast(root.lan("VL10618", "已拷贝")) }
                }
            }
            Rectangle {
                objectName: "copyUrlButton"
                // As wide as its text needs, in any language.
                width: Math.max(160, copyUrlLabel.implicitWidth + 24); height: 32; color: "#00AEFF"; radius: 4
                Text { id: copyUrlLabel; anchors.centerIn: parent; color: "white"; text: root.lan("VL00140", "复制链接") }
                MouseArea {
                    anchors.fill: parent
                    onClicked: { root.impl.copyMeetingUrl(); root.toast(root.lan("VL10618", "已拷贝")) }
                }
            }
        }
    }
}
