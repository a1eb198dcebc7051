// The recurring meetings tab: the user's recurring meetings from the list
// view-model, or a line saying there are none. Loads whenever it is entered
// and asks for the next page at the end of the list.
import QtQuick 2.15
import QtQuick.Controls 2.15
import Globle 1.0

Item {
    id: root

    property var impl: typeof O_vlMeetingListMgr !== "undefined" && O_vlMeetingListMgr
                       ? O_vlMeetingListMgr.getRecurringImpl() : null
    property var listModel: root.impl && typeof root.impl.getRecurringMeetingListModel === "function"
                            ? root.impl.getRecurringMeetingListModel() : null
    property var status: typeof O_vlMeetingStatus !== "undefined" ? O_vlMeetingStatus : null
    readonly property bool empty: listView.count === 0

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }
    function afterSwitchEnter() {
        if (root.impl)
            root.impl.load()
    }
    function beforSwitchExit() { return true }
    function maybeLoadMore() {
        if (root.impl && listView.atYEnd && listView.contentHeight > listView.height && root.impl.loadMoreEnable())
            root.impl.loadMore()
    }

    Connections {
        target: root.impl
        ignoreUnknownSignals: true
        function onSignalCancelRepeatFailed(nRoomId, strError) {
            VlToastMgr.showToast(root, false, strError, 3000)
        }
    }

    ListView {
        id: listView
        objectName: "recurringList"
        anchors.fill: parent
        clip: true
        model: root.listModel
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        delegate: RecurringMeetingListItem {
            width: listView.width
            roomId: model.roomId
            roomNum: model.roomNum
            theme: model.theme
            desc: model.desc
            timeZone: model.timeZone
            hopeStartTime: model.hopeStartTime
            hopeEndTime: model.hopeEndTime
            repeatInfo: model.repeatInfo
            impl: root.impl
            status: root.status
        }
        onAtYEndChanged: root.maybeLoadMore()
    }

    Text {
        objectName: "recurringEmptyView"
        anchors.centerIn: parent
        visible: root.empty
        text: root.lan("VL00914", "暂无定期会议")
        textFormat: Text.PlainText
        font.family: GlobalStyle.gFontFamily
        font.pixelSize: 14
        color: "#999999"
    }
}
