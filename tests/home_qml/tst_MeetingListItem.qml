import QtQuick 2.15
import QtTest 1.15
import HomeQmlTest 1.0
import ScheduleMeeting 1.0

// One meeting of the upcoming list: its menu by host, status and meeting
// state, the calls its entries make, and the action line with its timer.
TestCase {
    id: testCase
    name: "MeetingListItem"
    width: 400
    height: 300
    when: windowShown
    // A test case is hidden by default; these click their items.
    visible: true

    property real nowMs: 1800000000000
    readonly property int nowSec: 1800000000

    TestScheduleImpl { id: fakeImpl }
    TestMeetingStatus { id: fakeStatus }

    Component {
        id: itemComponent
        MeetingListScheduleItem {
            width: 400
            roomId: 4001
            roomNum: "12345678"
            theme: "Weekly sync"
            host: "Ann"
            impl: fakeImpl
            status: fakeStatus
            clock: function () { return testCase.nowMs }
        }
    }

    function init() {
        fakeImpl.clearCalls()
        fakeStatus.isInMeeting = false
        fakeStatus.curRoomId = 0
        nowMs = 1800000000000
    }

    function make(props) {
        var item = createTemporaryObject(itemComponent, testCase, props)
        verify(item !== null)
        return item
    }

    function shownEntries(item) {
        var entries = { "details": item.menuDetails, "start": item.menuStart, "join": item.menuJoin,
                        "invite": item.menuInvite, "edit": item.menuEdit, "cancel": item.menuCancel,
                        "decline": item.menuDecline }
        var out = []
        for (var name in entries) {
            if (entries[name].shown)
                out.push(name === "start" ? "start(" + (entries[name].enabled ? "on" : "off") + ")" : name)
        }
        return out.join(" ")
    }

    function test_menu_data() {
        return [
            { tag: "host, not begun", host: true, status: 0, inMeeting: false, cur: 0,
              shown: "details start(on) invite edit cancel" },
            { tag: "host, not begun, in another meeting", host: true, status: 0, inMeeting: true, cur: 9,
              shown: "details start(off) invite edit cancel" },
            { tag: "host, its meeting is running", host: true, status: 1, inMeeting: true, cur: 4001,
              shown: "details start(off) invite edit" },
            { tag: "guest, not begun", host: false, status: 0, inMeeting: false, cur: 0,
              shown: "details invite decline" },
            { tag: "guest, running", host: false, status: 1, inMeeting: false, cur: 0,
              shown: "details join invite decline" },
            { tag: "guest, running, in another meeting", host: false, status: 1, inMeeting: true, cur: 9,
              shown: "details invite decline" },
            { tag: "guest, in this meeting", host: false, status: 1, inMeeting: true, cur: 4001,
              shown: "details invite" }
        ]
    }
    function test_menu(data) {
        fakeStatus.isInMeeting = data.inMeeting
        fakeStatus.curRoomId = data.cur
        var item = make({ "isHostMeeting": data.host, "meetingStatus": data.status })
        compare(shownEntries(item), data.shown)
    }

    function test_menuFollowsTheMeetingState() {
        var item = make({ "isHostMeeting": true, "meetingStatus": 0 })
        compare(shownEntries(item), "details start(on) invite edit cancel")
        fakeStatus.curRoomId = 4001
        fakeStatus.isInMeeting = true
        compare(shownEntries(item), "details start(off) invite edit")
    }

    function test_entryCalls_data() {
        return [
            { tag: "details", entry: "menuDetails", call: "details:4001" },
            { tag: "start", entry: "menuStart", call: "startMeeting:12345678" },
            { tag: "join", entry: "menuJoin", call: "join:12345678" },
            { tag: "invite", entry: "menuInvite", call: "invite:4001" },
            { tag: "edit", entry: "menuEdit", call: "edit:4001" },
            { tag: "cancel", entry: "menuCancel", call: "cancel:4001" },
            { tag: "decline", entry: "menuDecline", call: "decline:4001" }
        ]
    }
    function test_entryCalls(data) {
        var item = make({ "isHostMeeting": true })
        item[data.entry].triggered()
        compare(fakeImpl.calls, [data.call])
    }

    function test_doubleClickOpensDetails() {
        var item = make({})
        mouseDoubleClickSequence(item, 50, 20)
        compare(fakeImpl.calls, ["details:4001"])
    }

    function test_rightClickOpensTheMenu() {
        var item = make({})
        mouseClick(item, 50, 20, Qt.RightButton)
        tryCompare(item.menu, "opened", true, 2000)
        item.menu.close()
    }

    function test_descriptionHiddenWhenEmpty() {
        var item = make({ "desc": "" })
        compare(findChild(item, "itemDesc").visible, false)
        item.desc = "agenda"
        compare(findChild(item, "itemDesc").visible, true)
    }

    // Running meetings show when they began, others when they are planned.
    function test_timeShown() {
        var planned = new Date(2027, 0, 4, 9, 5).getTime() / 1000
        var began = new Date(2027, 0, 4, 14, 40).getTime() / 1000
        var item = make({ "meetingStatus": 0, "hopeStartTime": planned, "startTime": began })
        compare(findChild(item, "itemTime").text, "09:05")
        item.meetingStatus = 1
        compare(findChild(item, "itemTime").text, "14:40")
    }

    function test_joinLineForARunningMeetingOfAnotherHost() {
        var item = make({ "isHostMeeting": false, "meetingStatus": 1, "hopeStartTime": nowSec - 60,
                          "hopeEndTime": nowSec + 3600 })
        verify(item.actionLineVisible)
        verify(item.actionLine.join)
        verify(!item.actionLine.start)
        item.joinButton.clicked()
        compare(fakeImpl.calls, ["join:12345678"])
        fakeStatus.isInMeeting = true
        verify(!item.actionLineVisible)
    }

    // The row is as tall as its lines: the join button stays inside it and
    // never covers the next day's heading.
    function test_actionLineStaysInsideTheRow() {
        var item = make({ "isHostMeeting": false, "meetingStatus": 1, "hopeStartTime": nowSec - 60,
                          "hopeEndTime": nowSec + 3600, "desc": "Agenda" })
        verify(item.joinButton.visible)
        var bottom = item.joinButton.mapToItem(item, 0, item.joinButton.height).y
        verify(bottom <= item.height, bottom + " > " + item.height)
    }

    // The timer runs to the planned start plus a second; when it fires, the
    // host's start line appears.
    function test_startLineAppearsAtThePlannedStart() {
        var item = make({ "isHostMeeting": true, "meetingStatus": 0, "hopeStartTime": nowSec + 90,
                          "hopeEndTime": nowSec + 3600 })
        verify(!item.actionLineVisible)
        verify(item.startLineTimer.running)
        compare(item.startLineTimer.interval, 91000)
        nowMs += 91000
        item.startLineTimer.triggered()
        verify(item.actionLineVisible)
        verify(item.actionLine.start)
        verify(!item.startLineTimer.running)
        item.startButton.clicked()
        compare(fakeImpl.calls, ["startMeeting:12345678"])
    }

    function test_startLineTimerIsCapped() {
        var item = make({ "isHostMeeting": true, "meetingStatus": 0, "hopeStartTime": nowSec + 40 * 86400,
                          "hopeEndTime": nowSec + 40 * 86400 + 3600 })
        verify(item.startLineTimer.running)
        compare(item.startLineTimer.interval, 2147483647)
    }

    function test_noTimerForARunningMeeting() {
        var item = make({ "isHostMeeting": true, "meetingStatus": 1, "hopeStartTime": nowSec + 90,
                          "hopeEndTime": nowSec + 3600 })
        verify(!item.startLineTimer.running)
    }
}
