import QtQuick 2.15
import QtTest 1.15
import HomeDetailQmlTest 1.0
import RecurringMeeting 1.0

// The recurring tab: loads on entry, shows the empty line until meetings
// arrive, writes each meeting's rows, and its menu sends the meeting's own
// values; edit and cancel are off for the meeting running now.
TestCase {
    id: testCase
    name: "RecurringMeetingList"
    width: 500
    height: 400
    when: windowShown
    visible: true

    TestRecurringImpl { id: fakeImpl }
    TestDetailStatus { id: fakeStatus }

    Component {
        id: pageComponent
        RecurringMeetingList { width: 500; height: 400; impl: fakeImpl; status: fakeStatus }
    }

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }

    function init() {
        fakeImpl.clearAll()
        fakeStatus.isInMeeting = false
        fakeStatus.curRoomNo = ""
    }

    function test_entryLoadsAndEmptyLine() {
        var page = createTemporaryObject(pageComponent, testCase)
        compare(fakeImpl.calls, [])
        page.afterSwitchEnter()
        compare(fakeImpl.calls, ["load"])
        var empty = findChild(page, "recurringEmptyView")
        verify(empty.visible)
        compare(empty.text, lan("VL00914", "暂无定期会议"))
        fakeImpl.addWeekly(5002, "88000002", "Weekly", "", 1700000000)
        tryCompare(empty, "visible", false)
    }

    function test_rowsOfAMeeting() {
        fakeImpl.addWeekly(5002, "88000002", "Weekly", "Plans", 1700000000)
        fakeImpl.addWeekly(5003, "880003", "No notes", "", 1700000000)
        var page = createTemporaryObject(pageComponent, testCase)
        var list = findChild(page, "recurringList")
        tryCompare(list, "count", 2)
        var first = list.itemAtIndex(0)
        compare(findChild(first, "itemTheme").text, "Weekly")
        // 1700000000 is 23:13 in Berlin.
        compare(findChild(first, "itemTime").text, "23:13")
        verify(findChild(first, "itemDesc").visible)
        compare(findChild(first, "itemNumber").text, lan("VL10077", "会议室号:") + " 88000002")
        var rule = findChild(first, "itemRule").text
        verify(rule.indexOf(lan("VL00851", "循环:")) === 0)
        verify(rule.length > lan("VL00851", "循环:").length + 1, rule)
        verify(!findChild(list.itemAtIndex(1), "itemDesc").visible)
    }

    function test_menuSendsTheMeetingsValues() {
        fakeImpl.addWeekly(5002, "88000002", "Weekly", "Plans", 1700000000)
        var page = createTemporaryObject(pageComponent, testCase)
        var list = findChild(page, "recurringList")
        tryCompare(list, "count", 1)
        var item = list.itemAtIndex(0)
        mouseDoubleClickSequence(item, 10, 10)
        item.menuDetails.triggered()
        item.menuEdit.triggered()
        item.menuCancel.triggered()
        compare(fakeImpl.calls, ["details:5002", "details:5002", "edit:5002",
                                 "cancel:5002|Weekly|1700000000|1700003600|085|Plans"])
        verify(item.menuEdit.enabled)
        fakeStatus.isInMeeting = true
        fakeStatus.curRoomNo = "88000002"
        verify(!item.menuEdit.enabled)
        verify(!item.menuCancel.enabled)
        verify(item.menuDetails.enabled)
        fakeStatus.curRoomNo = "880009"
        verify(item.menuCancel.enabled)
    }

    function test_endOfListLoadsMoreOnlyWhenOffered() {
        for (var i = 0; i < 12; ++i)
            fakeImpl.addWeekly(6000 + i, "88" + (6000 + i), "Meeting " + i, "", 1700000000)
        var page = createTemporaryObject(pageComponent, testCase, { "height": 200 })
        var list = findChild(page, "recurringList")
        tryCompare(list, "count", 12)
        fakeImpl.moreEnabled = false
        list.positionViewAtEnd()
        tryCompare(list, "atYEnd", true)
        compare(fakeImpl.calls.indexOf("loadMore"), -1)
        list.positionViewAtBeginning()
        tryCompare(list, "atYEnd", false)
        fakeImpl.moreEnabled = true
        list.positionViewAtEnd()
        tryCompare(list, "atYEnd", true)
        compare(fakeImpl.calls, ["loadMore"])
    }
}
