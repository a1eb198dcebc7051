// One day group of the past list: its heading and its meetings.
import QtQuick 2.15
import Globle 1.0
import "../../ScheduleMeeting/ScheduleMeeting/MeetingListFun.js" as ListFun

Column {
    id: root

    property string groupTitle
    property var itemModel: null
    property var impl: null
    // The past list names yesterday; the upcoming list names tomorrow.
    property bool withYesterday: true
    // Injectable clock for the day comparisons.
    property var clock: function () { return new Date() }
    readonly property string titleText: ListFun.groupTitle(root.groupTitle, O_VlLan.curLanIndex, root.clock(),
                                                           root.withYesterday, root.lan)
    property alias itemList: items

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }

    Text {
        objectName: "groupTitle"
        height: 32
        leftPadding: 20
        verticalAlignment: Text.AlignVCenter
        text: root.titleText
        textFormat: Text.PlainText
        font.family: GlobalStyle.gFontFamily
        font.pixelSize: 13
        color: root.groupTitle === "meeting" ? "#ff0000" : "#666666"
    }

    ListView {
        id: items
        width: root.width
        height: contentHeight
        interactive: false
        model: root.itemModel
        delegate: MeetingListHistoricalItem {
            width: items.width
            roomId: model.roomId
            roomNum: model.roomNum
            theme: model.theme
            host: model.host
            isHostMeeting: model.isHostMeeting
            meetingStatus: model.meetingStatus
            hopeStartTime: model.hopeStartTime
            startTime: model.startTime
            impl: root.impl
        }
    }
}
