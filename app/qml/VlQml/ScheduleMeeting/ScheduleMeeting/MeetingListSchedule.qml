// The upcoming meetings tab: the day groups of the schedule view-model, or an
// empty view that offers to schedule a meeting. Loads whenever it is entered.
import QtQuick 2.15
import QtQuick.Controls 2.15
import Globle 1.0

Item {
    id: root

    property var impl: typeof O_vlMeetingListMgr !== "undefined" && O_vlMeetingListMgr
                       ? O_vlMeetingListMgr.getScheduleImpl() : null
    property var groupModel: impl && typeof impl.getScheduleGroupModel === "function" ? impl.getScheduleGroupModel()
                                                                                      : null
    readonly property bool empty: listView.count === 0

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }
    function afterSwitchEnter() {
        if (root.impl)
            root.impl.load()
    }
    function beforSwitchExit() { return true }
    // Paging: the next page when the list is scrolled to its end and longer than the view.
    function maybeLoadMore() {
        if (root.impl && typeof root.impl.loadMoreEnable === "function" && listView.atYEnd
                && listView.contentHeight > listView.height && root.impl.loadMoreEnable())
            root.impl.loadMore()
    }

    ListView {
        id: listView
        objectName: "scheduleGroupList"
        anchors.fill: parent
        clip: true
        model: root.groupModel
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        delegate: MeetingListScheduleGroup {
            width: listView.width
            groupTitle: model.title
            itemModel: model.itemModel
            impl: root.impl
        }
        onAtYEndChanged: root.maybeLoadMore()
    }

    Column {
        id: emptyView
        objectName: "scheduleEmptyView"
        anchors.centerIn: parent
        spacing: 16
        visible: root.empty
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.lan("VL10589", "暂无预约会议")
            textFormat: Text.PlainText
            font.family: GlobalStyle.gFontFamily
            font.pixelSize: 14
            color: "#999999"
        }
        Button {
            objectName: "scheduleEmptyButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.lan("VL10512", "预约会议")
            onClicked: {
                if (root.impl && typeof root.impl.guideScheduleMeeting === "function")
                    root.impl.guideScheduleMeeting()
            }
        }
    }
}
