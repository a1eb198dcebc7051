// One meeting found by the search: title, time, description and host with
// the key marked. A double click opens the meeting's details and the right
// button its menu, as an upcoming meeting while it is waiting or running,
// else as a past one.
import QtQuick 2.15
import "../../ScheduleMeeting/ScheduleMeeting"
import "../../HistoricalMeeting/HistoricalMeeting"

Rectangle {
    id: root

    property var roomId: 0
    property string roomNum
    property bool isHostMeeting: false
    property string theme
    property string desc
    property string host
    property int meetingStatus: 0
    property var hopeStartTime: 0
    property var startTime: 0
    property string key
    property var lists: typeof O_vlMeetingListMgr !== "undefined" ? O_vlMeetingListMgr : null
    readonly property bool upcoming: root.meetingStatus === 0 || root.meetingStatus === 1

    property alias scheduleMenu: scheduleMenu
    property alias historicalMenu: historicalMenu

    // The text as rich text, every literal occurrence of the key (any case)
    // marked; everything else escaped.
    function mark(text, key) {
        function esc(s) {
            return s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;")
        }
        if (!key)
            return esc(text)
        var lower = text.toLowerCase()
        var k = key.toLowerCase()
        var out = ""
        var from = 0
        var at = lower.indexOf(k, from)
        while (at >= 0) {
            out += esc(text.substring(from, at)) + "<font color=\"#00a0e9\">"
                    + esc(text.substring(at, at + k.length)) + "</font>"
            from = at + k.length
            at = lower.indexOf(k, from)
        }
        return out + esc(text.substring(from))
    }
    // The time the meeting's own list shows: the real start of a running or
    // held meeting, the planned one of a waiting or missed one.
    function timeText() {
        var real = root.meetingStatus === 1 || root.meetingStatus === 2
        var secs = Number(real && Number(root.startTime) > 0 ? root.startTime : root.hopeStartTime)
        return secs > 0 ? Qt.formatDateTime(new Date(secs * 1000), "yyyy-MM-dd hh:mm") : ""
    }
    function openDetails() {
        if (!root.lists)
            return false
        if (root.upcoming)
            return root.lists.getScheduleImpl().details(root.roomId)
        return root.lists.getHistoricalImpl().details(root.roomId)
    }
    function openMenu(x, y) {
        if (root.upcoming)
            scheduleMenu.userOpen(x, y)
        else
            historicalMenu.userOpen(x, y)
    }

    // As tall as its lines, so that the host never runs under the next row.
    height: lines.implicitHeight + 12
    color: area.containsMouse ? "#f5f7fa" : "#ffffff"

    Column {
        id: lines
        anchors.fill: parent
        anchors.margins: 6
        Text {
            objectName: "itemTitle"
            textFormat: Text.StyledText
            text: root.mark(root.theme, root.key)
            elide: Text.ElideRight
            width: parent.width
        }
        Text {
            objectName: "itemTime"
            textFormat: Text.StyledText
            text: root.mark(root.timeText(), root.key)
        }
        Text {
            objectName: "itemDesc"
            visible: root.desc.length > 0
            textFormat: Text.StyledText
            text: root.mark(root.desc, root.key)
            elide: Text.ElideRight
            width: parent.width
        }
        Text {
            objectName: "itemHost"
            textFormat: Text.StyledText
            text: root.mark(root.host, root.key)
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onDoubleClicked: {
            if (mouse.button === Qt.LeftButton)
                root.openDetails()
        }
        onClicked: {
            if (mouse.button === Qt.RightButton)
                root.openMenu(mouse.x, mouse.y)
        }
    }

    MeetingListScheduleMenu {
        id: scheduleMenu
        roomId: root.roomId
        roomNum: root.roomNum
        isHostMeeting: root.isHostMeeting
        meetingStatus: root.meetingStatus
        impl: root.lists ? root.lists.getScheduleImpl() : null
    }
    MeetingListHistoricalMenu {
        id: historicalMenu
        roomId: root.roomId
        roomNum: root.roomNum
        isHostMeeting: root.isHostMeeting
        impl: root.lists ? root.lists.getHistoricalImpl() : null
    }
}
