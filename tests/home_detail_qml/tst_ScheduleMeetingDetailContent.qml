import QtQuick 2.15
import QtTest 1.15
import VlImpl 1.0
import HomeDetailQmlTest 1.0
import ScheduleMeeting 1.0

// The detail body: the number grouped as the meeting window groups it, the
// length or the running mark, the invitee heading, and which actions show.
TestCase {
    id: testCase
    name: "ScheduleMeetingDetailContent"
    width: 600
    height: 520
    when: windowShown
    visible: true

    TestDetailStatus { id: fakeStatus }
    MeetingInfo { id: meeting }

    Component {
        id: contentComponent
        ScheduleMeetingDetailContent { width: 600; height: 520; status: fakeStatus }
    }

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }
    // "1小时30分钟" in Chinese, "1 h 30 min" in English.
    function hm(hours, minutes) {
        var gap = O_VlLan.curLanIndex === 1 ? "" : " "
        return [hours, lan("VL00847", "小时"), minutes, lan("VL00848", "分钟")].join(gap)
    }

    function show(values) {
        var content = createTemporaryObject(contentComponent, testCase)
        meeting.num = values.num
        meeting.title = values.title
        meeting.meetingStatus = values.status
        meeting.isHostMeeting = values.host
        meeting.hopeStartTime = new Date(1700000000000)
        meeting.hopeEndTime = new Date(1700000000000 + (values.minutes || 90) * 60000)
        meeting.startTime = new Date(1700000600000)
        content.impl.meetingInfo = meeting
        return content
    }

    // A window that stands for the real one: minimised, and what was asked of it.
    QtObject {
        id: fakeWindow
        property int visibility: 3  // minimised
        property bool restored: false
        property bool raised: false
        function showNormal() { restored = true }
        function raise() { raised = true }
    }
    QtObject {
        id: fakeMgr
        property int roomId: 0
    }

    // Named again (a reload after a change, or another opener): the window
    // comes back from the task bar and to the front.
    function test_namedAgainTheMinimisedWindowComesBack() {
        var content = createTemporaryObject(contentComponent, testCase, { "mgr": fakeMgr, "window": fakeWindow })
        fakeMgr.roomId = 5
        verify(fakeWindow.restored)
        verify(fakeWindow.raised)
    }

    function test_rows_data() {
        return [
            { tag: "nine digits", num: "123456789", grouped: "123-456-789", status: 0,
              length: hm("1", "30") },
            { tag: "eight digits", num: "12345678", grouped: "123-456-78", status: 0,
              length: hm("1", "30") },
            { tag: "running", num: "88000001", grouped: "880-000-01", status: 1, length: "--  --" },
        ]
    }
    function test_rows(data) {
        var content = show({ num: data.num, title: "Plans", status: data.status, host: true })
        compare(findChild(content, "rowNumberValue").text, data.grouped)
        compare(findChild(content, "rowTitleValue").text, "Plans")
        compare(findChild(content, "rowLengthValue").text, data.length)
        var start = findChild(content, "rowStartValue").text
        compare(start.indexOf(lan("VL10590", "会议中…")) >= 0, data.status === 1)
        // Running: the real start (23:23 in Berlin), else the planned one (23:13).
        verify(start.indexOf(data.status === 1 ? "23:23" : "23:13") >= 0, start)
        compare(findChild(content, "inviterHeading").text, lan("VL10605", "邀请人(XX)").replace("XX", "0"))
    }

    // Whole hours read without "0 min"; under an hour only minutes show.
    function test_lengthOfWholeHoursAndOfMinutes_data() {
        return [ { tag: "two hours", minutes: 120, length: [2, lan("VL00847", "小时")] },
                 { tag: "forty minutes", minutes: 40, length: [40, lan("VL00848", "分钟")] } ]
    }
    function test_lengthOfWholeHoursAndOfMinutes(data) {
        var content = show({ num: "88000001", title: "Plans", status: 0, host: true, minutes: data.minutes })
        compare(findChild(content, "rowLengthValue").text, data.length.join(O_VlLan.curLanIndex === 1 ? "" : " "))
    }

    function test_actions_data() {
        return [
            { tag: "host, upcoming", host: true, status: 0, start: true, edit: true, join: false },
            { tag: "host, running", host: true, status: 1, start: false, edit: true, join: false },
            { tag: "guest, upcoming", host: false, status: 0, start: false, edit: false, join: false },
            { tag: "guest, running", host: false, status: 1, start: false, edit: false, join: true },
        ]
    }
    function test_actions(data) {
        var content = show({ num: "88000001", title: "Plans", status: data.status, host: data.host })
        compare(findChild(content, "detailStart").visible, data.start)
        compare(findChild(content, "detailEdit").visible, data.edit)
        compare(findChild(content, "detailJoin").visible, data.join)
        fakeStatus.isInMeeting = true
        verify(!findChild(content, "detailStart").enabled)
        verify(!findChild(content, "detailJoin").enabled)
        fakeStatus.isInMeeting = false
    }
}
