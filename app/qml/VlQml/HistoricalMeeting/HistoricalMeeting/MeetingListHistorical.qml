// The past meetings tab: the day groups of the past-meeting view-model, or an
// empty view that offers to start a meeting. Loads whenever it is entered.
import QtQuick 2.15
import QtQuick.Controls 2.15
import Globle 1.0

Item {
    id: root

    property var impl: typeof O_vlMeetingListMgr !== "undefined" && O_vlMeetingListMgr
                       ? O_vlMeetingListMgr.getHistoricalImpl() : null
    property var groupModel: impl && typeof impl.getHistoricalGroupModel === "function" ? impl.getHistoricalGroupModel()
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
        objectName: "historicalGroupList"
        anchors.fill: parent
        clip: true
        model: root.groupModel
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        delegate: MeetingListHistoricalGroup {
            width: listView.width
            groupTitle: model.title
            itemModel: model.itemModel
            impl: root.impl
        }
        onAtYEndChanged: root.maybeLoadMore()
    }

    Column {
        id: emptyView
        objectName: "historicalEmptyView"
        anchors.centerIn: parent
        spacing: 16
        visible: root.empty
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.lan("VL10604", "暂无历史会议")
            textFormat: Text.PlainText
            font.family: GlobalStyle.gFontFamily
            font.pixelSize: 14
            color: "#999999"
        }
        Button {
            objectName: "historicalEmptyButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.lan("VL10214", "开始会议")
            onClicked: {
                if (root.impl && typeof root.impl.guideStartMeeting === "function")
                    root.impl.guideStartMeeting()
            }
        }
    }
}
