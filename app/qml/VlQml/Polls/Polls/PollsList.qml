// The poll list page: the room's polls and, for the host or a presenter,
// the launch button.
import QtQuick 2.15
import QtQuick.Controls 1.4 as C1
import Controls 1.0
import Styles 1.0 as Styles
import Globle 1.0

VlContent {
    id: page
    objectName: "PollsList"

    property string pageKey: "PollsList"
    property var container: null
    readonly property var model: O_PollsImpl.pollsListModel()
    readonly property bool canLaunch: typeof O_vlMeetingStatus !== "undefined" && O_vlMeetingStatus
                                      ? (O_vlMeetingStatus.isHost || O_vlMeetingStatus.isPresenter) : false

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }
    function afterSwitchEnter() {
        if (page.container) {
            page.container.setCloseOpaType(1)
            page.container.setTitle(Qt.binding(function() { return page.lan("VL00919", "投票列表") }))
        }
        O_PollsImpl.loadPollsList()
    }
    function beforSwitchExit() { return true }
    function openPoll(pollId) {
        if (page.container && page.container.switchPage("Polling") && page.container.stack.currentItem)
            page.container.stack.currentItem.pollId = pollId
    }

    Text {
        objectName: "emptyText"
        anchors.centerIn: scroll
        visible: !O_PollsImpl.loading && list.count === 0
        text: page.lan("VL00920", "暂无投票")
        font.family: GlobalStyle.gFontFamily
        font.pointSize: TF.pi2Po(16)
        color: "#666666"
    }

    C1.ScrollView {
        id: scroll
        objectName: "pollsScroll"
        anchors.top: parent.top
        anchors.topMargin: 18
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: launchArea.top
        visible: list.count > 0
        style: Styles.VlScrollViewStyle { scrollBarWidth: 5 }
        ListView {
            id: list
            objectName: "pollsListView"
            model: page.model
            spacing: 18
            delegate: PollsListItemDelegate {
                width: list.width
                onOpen: page.openPoll(pollId)
            }
        }
    }

    Item {
        id: launchArea
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: page.canLaunch ? launchButton.height + 32 : 0
        clip: true
        Behavior on height { NumberAnimation { duration: 100 } }
        C1.Button {
            id: launchButton
            objectName: "launchButton"
            anchors.centerIn: parent
            width: 160
            height: 30
            visible: page.canLaunch
            text: page.lan("VL00921", "发起投票")
            style: Styles.VlConfirmButtonStyle {}
            onClicked: if (page.container) page.container.switchPage("PollLaunch")
        }
    }
}
