// One poll: the answer form while the local user has not answered, the
// results once answered (the same page turns by its bindings).
import QtQuick 2.15
import QtQuick.Controls 1.4 as C1
import QtQuick.Controls 2.15 as C2
import Controls 1.0
import Styles 1.0 as Styles
import Globle 1.0

VlContent {
    id: page
    objectName: "Polling"

    property string pageKey: "Polling"
    property var container: null
    property int pollId: 0
    property var pageInfo: O_PollsImpl.pollsListModel().findModelInfo(page.pollId)
    readonly property bool answered: page.pageInfo ? page.pageInfo.polled !== 1 : false
    readonly property var options: page.pageInfo ? page.pageInfo.optionModel : null
    readonly property bool fromList: O_PollsWinMgr.initPageKey === "PollsList"

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }
    function findInfo() { page.pageInfo = Qt.binding(function() {
        return O_PollsImpl.pollsListModel().findModelInfo(page.pollId) }) }
    function afterSwitchEnter() {
        if (page.fromList) {
            if (page.container) page.container.setCloseOpaType(2)
        } else {
            page.pollId = O_PollsWinMgr.voteNowPollId
            if (page.container) page.container.setCloseOpaType(1)
        }
        if (page.container)
            page.container.setTitle(Qt.binding(function() {
                return page.answered ? page.lan("VL00928", "投票结果") : page.lan("VL00918", "投票") }))
    }
    function beforSwitchExit() { return true }
    function votesText(option) {
        return (option.voteState === 2 ? page.lan("VL00930", "（已选）") : "") + option.curVotes + " "
               + (option.curVotes > 1 ? page.lan("VL00929", "票") : page.lan("VL00939", "票"))
    }

    onPollIdChanged: {
        findInfo()
        O_PollsImpl.loadPoll(page.pollId)
    }
    Connections {
        target: O_PollsImpl
        function onPollsListLoadFinish() { page.findInfo() }
    }

    C2.ButtonGroup { id: single; exclusive: true }

    Column {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 10
        Text {
            id: topic
            objectName: "pollTopic"
            width: parent.width
            height: page.answered ? 70 : 100
            Behavior on height { NumberAnimation { duration: 100 } }
            text: page.pageInfo ? page.pageInfo.theme : ""
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            elide: Text.ElideRight
            font.family: GlobalStyle.gFontFamily
            font.pointSize: TF.pi2Po(14)
            color: "#333333"
        }
        Row {
            height: 30
            spacing: 10
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                height: 22
                width: badgeText.implicitWidth + 16
                radius: height / 2
                color: "#bbbbbb"
                Text {
                    id: badgeText
                    objectName: "pollKind"
                    anchors.centerIn: parent
                    text: page.pageInfo && page.pageInfo.optionCount > 1 ? page.lan("VL00924", "多选")
                                                                       : page.lan("VL00923", "单选")
                    color: "white"
                    font.family: GlobalStyle.gFontFamily
                    font.pointSize: TF.pi2Po(14)
                }
            }
            Text {
                objectName: "pollLauncher"
                anchors.verticalCenter: parent.verticalCenter
                text: page.lan("VL00927", "发起人：") + (page.pageInfo ? page.pageInfo.launcher : "")
                textFormat: Text.PlainText
                font.family: GlobalStyle.gFontFamily
                font.pointSize: TF.pi2Po(14)
                color: "#666666"
            }
        }
        ListView {
            id: optionList
            objectName: "optionList"
            width: parent.width
            height: parent.height - topic.height - 30 - 30 - 30
            clip: true
            spacing: 8
            model: page.options
            delegate: Item {
                id: optionRow
                width: optionList.width
                height: page.answered ? 40 : 50
                Row {
                    visible: !page.answered
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    C2.CheckBox {
                        objectName: "optionCheck"
                        visible: page.pageInfo && page.pageInfo.optionCount > 1
                        onToggled: page.options.setData(page.options.index(index, 0), checked, 262)
                    }
                    C2.RadioButton {
                        objectName: "optionRadio"
                        visible: !(page.pageInfo && page.pageInfo.optionCount > 1)
                        C2.ButtonGroup.group: visible ? single : null
                        onCheckedChanged: page.options.setData(page.options.index(index, 0), checked, 262)
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: model.optionId + ". "
                        font.pointSize: TF.pi2Po(14)
                        color: "#666666"
                    }
                    Text {
                        objectName: "optionText"
                        anchors.verticalCenter: parent.verticalCenter
                        width: optionList.width - 80
                        text: model.optionContent
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: GlobalStyle.gFontFamily
                        font.pointSize: TF.pi2Po(14)
                        color: "#666666"
                    }
                }
                Column {
                    visible: page.answered
                    width: parent.width
                    spacing: 4
                    Item {
                        width: parent.width
                        height: 20
                        Text {
                            anchors.left: parent.left
                            anchors.right: votes.left
                            text: model.optionId + ". " + model.optionContent
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.family: GlobalStyle.gFontFamily
                            font.pointSize: TF.pi2Po(14)
                            color: "#666666"
                        }
                        Text {
                            id: votes
                            objectName: "optionVotes"
                            anchors.right: parent.right
                            text: page.votesText(model)
                            font.family: GlobalStyle.gFontFamily
                            font.pointSize: TF.pi2Po(12)
                            color: "#666666"
                        }
                    }
                    Rectangle {
                        width: parent.width
                        height: 3
                        color: "#d2d2d2"
                        Rectangle {
                            height: parent.height
                            width: model.totalVotes > 0 ? parent.width * model.curVotes / model.totalVotes : 0
                            color: "#00a0e9"
                        }
                    }
                }
            }
        }
        Item {
            width: parent.width
            height: 30
            C1.Button {
                objectName: "pollingButton"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 160
                height: 30
                style: Styles.VlConfirmButtonStyle {}
                text: page.answered ? page.lan("VL00072", "关闭") : page.lan("VL00040", "确定")
                enabled: page.pageInfo !== null && (page.answered || (page.options !== null && page.options.selectCount >= 1))
                onClicked: {
                    if (!page.answered) {
                        O_PollsImpl.polling(page.pollId)
                    } else if (page.fromList) {
                        if (page.container) page.container.switchPage("PollsList")
                    } else if (page.container) {
                        page.container.closeWindow()
                    }
                }
            }
        }
    }
}
