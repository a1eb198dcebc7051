import QtQuick 2.15
import QtTest 1.15
import Globle 1.0
import HomeQmlTest 1.0
import ScheduleMeeting 1.0
import VlImpl 1.0

// The recurrence settings window: a page per frequency, intervals 1 to 30,
// weekdays of which one always stays chosen, and the window around them.
TestCase {
    id: testCase
    name: "RecurringSetting"
    width: 500
    height: 400
    when: windowShown
    // A test case is hidden by default; these click their items.
    visible: true

    // Wednesday 18 March 2026, 10:00 local time.
    readonly property var wednesday: new Date(2026, 2, 18, 10, 0)

    Component { id: ruleComponent; MeetingRepeatInfo {} }
    Component {
        id: containerComponent
        RecurringSettingContainer { width: 430; height: 320 }
    }
    Component {
        id: winComponent
        RecurringSettingWin {}
    }
    Component { id: meetingComponent; TestMeetingInfo {} }
    SignalSpy { id: doneSpy; signalName: "signalDone" }
    SignalSpy { id: cancelSpy; signalName: "signalCancel" }

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }

    function make(rule, recurs) {
        var c = createTemporaryObject(containerComponent, testCase,
                                      { "rule": rule, "startDate": wednesday, "recurs": recurs === true })
        verify(c !== null)
        return c
    }
    function newRule() { return createTemporaryObject(ruleComponent, testCase) }
    function choose(box, index) {
        box.currentIndex = index
        box.activated(index)
    }
    function days(rule) {
        var out = ""
        for (var i = 0; i < 7; ++i)
            out += rule.byday[i] ? "1" : "0"
        return out
    }

    function test_opensOnTheRulesFrequency() {
        var rule = newRule()
        rule.freq = MeetingRepeatInfo.MONTHLY
        var c = make(rule, true)
        compare(c.freqBox.currentIndex, 2)
        compare(c.page.pageFreq, MeetingRepeatInfo.MONTHLY)
    }

    function test_fourFrequencyPages_data() {
        return [
            { tag: "daily", index: 0, freq: MeetingRepeatInfo.DAILY, one: lan("VL00875", "天"), more: lan("VL00876", "天") },
            { tag: "weekly", index: 1, freq: MeetingRepeatInfo.WEEKLY, one: lan("VL00877", "week"), more: lan("VL00878", "weeks") },
            { tag: "monthly", index: 2, freq: MeetingRepeatInfo.MONTHLY, one: lan("VL00879", "month"), more: lan("VL00880", "months") },
            { tag: "yearly", index: 3, freq: MeetingRepeatInfo.YEARLY, one: lan("VL00881", "year"), more: lan("VL00882", "years") }
        ]
    }
    function test_fourFrequencyPages(data) {
        var rule = newRule()
        var c = make(rule, false)
        compare(c.freqBox.count, 4)
        choose(c.freqBox, data.index)
        compare(c.page.pageFreq, data.freq)
        compare(rule.freq, data.freq)

        var box = c.page.interval.intervalBox
        compare(box.count, 30)
        compare(box.textAt(0), "1")
        compare(box.textAt(29), "30")
        compare(c.page.interval.unitText, data.one)
        choose(box, 29)
        compare(rule.interval, 30)
        compare(c.page.interval.unitText, data.more)
        choose(box, 0)
        compare(rule.interval, 1)
        compare(c.page.interval.unitText, data.one)
    }

    function test_intervalShowsTheRulesValue() {
        var rule = newRule()
        rule.interval = 12
        var c = make(rule, true)
        compare(c.page.interval.intervalBox.currentIndex, 11)
    }

    function test_weeklyPreselectsTheStartsWeekday() {
        var rule = newRule()
        var c = make(rule, false)
        choose(c.freqBox, 1)
        compare(days(rule), "0001000")
    }

    function test_weeklyKeepsTheDaysOfARecurringMeeting() {
        var rule = newRule()
        var c = make(rule, true)
        choose(c.freqBox, 1)
        compare(days(rule), "0000000")
    }

    function test_lastWeekdayCannotBeCleared() {
        var rule = newRule()
        var c = make(rule, false)
        choose(c.freqBox, 1)
        var wed = findChild(c.page, "weekDay3")
        var fri = findChild(c.page, "weekDay5")
        verify(wed.checked)

        mouseClick(wed)
        verify(wed.checked)
        compare(days(rule), "0001000")

        mouseClick(fri)
        verify(fri.checked)
        compare(days(rule), "0001010")
        mouseClick(wed)
        verify(!wed.checked)
        compare(days(rule), "0000010")

        mouseClick(fri)
        verify(fri.checked)
        compare(days(rule), "0000010")
        compare(rule.freq, MeetingRepeatInfo.WEEKLY)
    }

    function test_monthlyRepeatType() {
        var rule = newRule()
        var c = make(rule, false)
        choose(c.freqBox, 2)
        verify(c.page.sameDay.checked)
        mouseClick(c.page.sameWeekday)
        compare(rule.monthRepeatType, 1)
        verify(!c.page.sameDay.checked)
        mouseClick(c.page.sameDay)
        compare(rule.monthRepeatType, 0)
    }

    function test_summaryFollowsTheRule() {
        var rule = newRule()
        var c = make(rule, false)
        var summary = findChild(c, "summary")
        compare(summary.text, lan("VL00898", "总结：") + lan("VL00869", "每天"))
        choose(c.page.interval.intervalBox, 2)
        compare(summary.text, lan("VL00898", "总结：") + TF.fill(lan("VL00883", "每{n}天"), { "n": 3 }))
    }

    function test_doneAndCancel() {
        var rule = newRule()
        var c = make(rule, false)
        doneSpy.clear()
        cancelSpy.clear()
        doneSpy.target = c
        cancelSpy.target = c
        mouseClick(c.okButton)
        compare(doneSpy.count, 1)
        compare(doneSpy.signalArguments[0][0], rule)
        mouseClick(c.cancelButton)
        compare(cancelSpy.count, 1)
    }

    function test_windowEditsItsOwnRuleForANewMeeting() {
        var win = createTemporaryObject(winComponent, testCase, { "startDate": wednesday })
        compare(win.width, 430 + GlobalStyle.gDropShadowSize * 2)
        compare(win.height, 320 + GlobalStyle.gDropShadowSize * 2)
        compare(win.title, lan("VL00852", "循环"))
        compare(win.modality, Qt.WindowModal)
        verify(!win.recurs)
        compare(win.rule.freq, MeetingRepeatInfo.DAILY)
        win.open()
        tryCompare(win, "visible", true, 2000)
        tryVerify(function () { return win.contentBarObj !== null }, 2000)
        verify(win.contentBarObj.rule === win.rule)
        win.visible = false
    }

    // In the window's own size every page leaves OK and Cancel clear, keeps
    // its boxes inside the window and shows the summary.
    function test_pagesFitAboveTheButtons() {
        var win = createTemporaryObject(winComponent, testCase, { "startDate": wednesday })
        win.open()
        tryVerify(function () { return win.contentBarObj !== null && win.contentBarObj.height > 0 }, 2000)
        var c = win.contentBarObj
        var body = findChild(c, "recurringBody")
        var buttons = findChild(c, "recurringButtons")
        var summary = findChild(c, "summary")
        for (var freq = 0; freq < 4; ++freq) {
            choose(c.freqBox, freq)
            var bodyBottom = body.mapToItem(c, 0, body.height).y
            verify(bodyBottom <= buttons.y, "page " + freq + ": " + bodyBottom + " > " + buttons.y)
            verify(summary.visible && summary.height > 0, "page " + freq)
            verify(buttons.x >= 0 && buttons.x + buttons.width <= c.width, "page " + freq)
            for (var d = 0; freq === 1 && d < 7; ++d) {
                var box = findChild(c.page, "weekDay" + d)
                var right = box.mapToItem(c, box.width, 0).x
                verify(right <= c.width, "weekday " + d + " ends at " + right)
                verify(!box.contentItem.truncated, "weekday " + d + " shows its whole name")
            }
        }
        win.visible = false
    }

    function test_windowEditsTheRuleOfARecurringMeeting() {
        var meeting = createTemporaryObject(meetingComponent, testCase)
        meeting.isRepeat = true
        meeting.repeatRule.freq = MeetingRepeatInfo.YEARLY
        var win = createTemporaryObject(winComponent, testCase, { "meetingInfo": meeting, "startDate": wednesday })
        verify(win.recurs)
        verify(win.rule === meeting.repeatRule)
        win.open()
        tryVerify(function () { return win.contentBarObj !== null }, 2000)
        compare(win.contentBarObj.freqBox.currentIndex, 3)
        win.visible = false
    }
}
