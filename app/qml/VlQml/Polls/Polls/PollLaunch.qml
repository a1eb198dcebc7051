// The launch form: topic, single or multiple choice, four option fields and
// the send button (a topic and two filled options).
import QtQuick 2.15
import QtQuick.Controls 1.4 as C1
import QtQuick.Controls 2.15 as C2
import Controls 1.0
import Styles 1.0 as Styles
import Globle 1.0

VlContent {
    id: page
    objectName: "PollLaunch"

    property string pageKey: "PollLaunch"
    property var container: null
    readonly property var form: O_PollsImpl.pollLaunchModel()
    readonly property int topicLimit: 500

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }
    function afterSwitchEnter() {
        if (page.container) {
            page.container.setCloseOpaType(O_PollsWinMgr.initPageKey === "PollsList" ? 2 : 1)
            page.container.setTitle(Qt.binding(function() { return page.lan("VL00921", "发起投票") }))
        }
        topic.text = ""
        O_PollsImpl.loadPollLaunch()
    }
    function beforSwitchExit() { return true }
    function send() {
        if (sendButton.enabled)
            O_PollsImpl.launchPoll()
    }

    Connections {
        target: O_PollsImpl
        function onLaunchPollResult(succ, id) {
            if (!succ || !page.container)
                return
            if (page.container.switchPage("Polling") && page.container.stack.currentItem)
                page.container.stack.currentItem.pollId = id
        }
    }
    Connections {
        target: page.form
        function onPollTypeChanged(type) {
            if (type === 1) singleRadio.checked = true
            else multipleRadio.checked = true
        }
    }

    Column {
        anchors.fill: parent
        anchors.topMargin: 18
        anchors.bottomMargin: 18
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        spacing: 10

        C2.TextArea {
            id: topic
            objectName: "topicBox"
            width: parent.width
            height: 100
            wrapMode: TextEdit.WrapAnywhere
            selectByMouse: true
            placeholderText: page.lan("VL00925", "输入主题")
            font.family: GlobalStyle.gFontFamily
            font.pointSize: TF.pi2Po(14)
            color: "#333333"
            background: Rectangle { border.color: "#cce2ed"; radius: 4 }
            onTextChanged: {
                if (text.length > page.topicLimit) {
                    text = text.substring(0, page.topicLimit)
                    cursorPosition = page.topicLimit
                }
                page.form.theme = text
            }
        }
        Row {
            height: 30
            spacing: 31
            C2.ButtonGroup { id: kind; exclusive: true }
            C2.RadioButton {
                id: singleRadio
                objectName: "singleRadio"
                C2.ButtonGroup.group: kind
                checked: page.form.pollType === 1
                text: page.lan("VL00923", "单选")
                onClicked: page.form.pollType = 1
            }
            C2.RadioButton {
                id: multipleRadio
                objectName: "multipleRadio"
                C2.ButtonGroup.group: kind
                checked: page.form.pollType !== 1
                text: page.lan("VL00924", "多选")
                onClicked: page.form.pollType = 2
            }
        }
        Repeater {
            model: page.form
            delegate: Row {
                height: 40
                spacing: 6
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: (index + 1) + "."
                    font.pointSize: TF.pi2Po(14)
                    color: "#333333"
                }
                C2.TextField {
                    objectName: "optionField" + index
                    anchors.verticalCenter: parent.verticalCenter
                    width: page.width - 24 * 2 - 30
                    height: 36
                    maximumLength: 200
                    placeholderText: page.lan("VL00926", "输入选项")
                    font.family: GlobalStyle.gFontFamily
                    font.pointSize: TF.pi2Po(14)
                    color: "#666666"
                    background: Rectangle { border.color: "#cce2ed"; border.width: 1; radius: 4 }
                    onTextChanged: page.form.setData(page.form.index(index, 0), text, 258)
                    onActiveFocusChanged: if (!activeFocus) cursorPosition = 0
                }
            }
        }
        Item {
            width: parent.width
            height: 30
            C1.Button {
                id: sendButton
                objectName: "sendButton"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 160
                height: 30
                style: Styles.VlConfirmButtonStyle {}
                text: page.lan("VL00151", "发送")
                enabled: topic.text.length > 0 && page.form.haveContentCount >= 2
                onClicked: page.send()
                Keys.onReturnPressed: page.send()
                Keys.onEnterPressed: page.send()
            }
        }
    }
}
