import QtQuick 2.15
import QtTest 1.15
import HomeQmlTest 1.0
import ScheduleMeeting 1.0

// The upcoming tab: loads on entry, shows the empty view until a group
// arrives, titles its groups and lists their meetings.
TestCase {
    id: testCase
    name: "MeetingListSchedule"
    width: 500
    height: 400
    when: windowShown
    // A test case is hidden by default; these click their items.
    visible: true

    TestGroupModel { id: groups }
    TestMeetingModel { id: todayMeetings }
    TestMeetingModel { id: runningMeetings }
    TestScheduleImpl { id: fakeImpl; groupModel: groups }

    Component {
        id: pageComponent
        MeetingListSchedule { width: 500; height: 400; impl: fakeImpl }
    }

    function dayText(offset) {
        var d = new Date()
        d.setDate(d.getDate() + offset)
        return Qt.formatDate(d, "yyyy-MM-dd")
    }

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }

    function init() {
        fakeImpl.clearCalls()
        groups.clear()
    }

    function test_entryLoads() {
        var page = createTemporaryObject(pageComponent, testCase)
        compare(fakeImpl.calls, [])
        page.afterSwitchEnter()
        page.afterSwitchEnter()
        compare(fakeImpl.calls, ["load", "load"])
    }

    function test_emptyViewOffersScheduling() {
        var page = createTemporaryObject(pageComponent, testCase)
        var empty = findChild(page, "scheduleEmptyView")
        verify(empty.visible)
        mouseClick(findChild(page, "scheduleEmptyButton"))
        compare(fakeImpl.calls, ["guideScheduleMeeting"])
    }

    function test_groupsAndBackToEmpty() {
        var page = createTemporaryObject(pageComponent, testCase)
        runningMeetings.addMeeting({ "roomId": 7, "roomNum": "11112222", "theme": "Running one", "host": "Bo",
                                     "meetingStatus": 1, "isHostMeeting": false })
        todayMeetings.addMeeting({ "roomId": 8, "roomNum": "33334444", "theme": "Later today", "host": "Ann",
                                   "meetingStatus": 0, "isHostMeeting": true })
        groups.addGroup("meeting", runningMeetings)
        groups.addGroup(dayText(0), todayMeetings)
        groups.addGroup(dayText(1), todayMeetings)
        var list = findChild(page, "scheduleGroupList")
        tryCompare(list, "count", 3, 2000)
        tryCompare(findChild(page, "scheduleEmptyView"), "visible", false, 2000)

        var titles = []
        for (var i = 0; i < 3; ++i) {
            list.positionViewAtIndex(i, 0)
            var group = list.itemAtIndex(i)
            verify(group !== null)
            titles.push(group.titleText)
        }
        compare(titles, [lan("VL10590", "进行中..."), lan("VL10614", "今天"), lan("VL10615", "明天")])
        var first = list.itemAtIndex(0)
        tryCompare(first.itemList, "count", 1, 2000)
        compare(first.itemList.itemAtIndex(0).theme, "Running one")
        compare(first.itemList.itemAtIndex(0).roomNum, "11112222")
        verify(first.itemList.itemAtIndex(0).actionLine.join)

        groups.clear()
        tryCompare(list, "count", 0, 2000)
        tryCompare(findChild(page, "scheduleEmptyView"), "visible", true, 2000)
    }

    function test_loadMoreOnlyWhenEnabledAtTheEnd() {
        var page = createTemporaryObject(pageComponent, testCase, { "height": 120 })
        for (var i = 0; i < 6; ++i)
            groups.addGroup(dayText(i + 2), todayMeetings)
        todayMeetings.addMeeting({ "roomId": 9, "theme": "x", "meetingStatus": 0 })
        var list = findChild(page, "scheduleGroupList")
        tryVerify(function () { return list.contentHeight > list.height }, 2000)
        fakeImpl.moreEnabled = false
        list.positionViewAtEnd()
        page.maybeLoadMore()
        compare(fakeImpl.calls.indexOf("loadMore"), -1)
        fakeImpl.moreEnabled = true
        page.maybeLoadMore()
        compare(fakeImpl.calls.filter(function (c) { return c === "loadMore" }).length, 1)
    }
}
