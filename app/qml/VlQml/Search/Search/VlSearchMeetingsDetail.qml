// The meetings group of the search results.
import QtQuick 2.15

VlSearchGroup {
    id: root

    property var lists: typeof O_vlMeetingListMgr !== "undefined" ? O_vlMeetingListMgr : null
    property string key

    titleKey: "VL00752"
    titleText: "会议"
    model: root.lists ? root.lists.getSearchImpl().getSearchListModel() : null
    rowDelegate: Component {
        VlSearchMeetingItem {
            objectName: "meetingRow"
            width: parent ? parent.width : 0
            roomId: rowData ? rowData.roomId : 0
            roomNum: rowData ? rowData.roomNum : ""
            isHostMeeting: rowData ? rowData.isHostMeeting : false
            theme: rowData ? rowData.theme : ""
            desc: rowData ? rowData.desc : ""
            host: rowData ? rowData.host : ""
            meetingStatus: rowData ? rowData.meetingStatus : 0
            hopeStartTime: rowData ? rowData.hopeStartTime : 0
            startTime: rowData ? rowData.startTime : 0
            key: root.key
            lists: root.lists
        }
    }
}
