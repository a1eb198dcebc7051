import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import Globle 1.0
import ScheduleMeeting 1.0
import "qrc:/VlQml/VlQml/ScheduleMeeting/ScheduleMeeting/ScheduleFormFun.js" as Fun

// The schedule form with its real logic object: what is entered reaches the
// request the local REST server records, the logic's messages are shown,
// a request in flight blocks the form, and the keyboard works. Now is
// 2030-01-15 10:07 UTC; the computer's zone is Europe/London (UTC in
// January).
TestCase {
    id: testCase
    name: "ScheduleMeetingForm"
    width: 600
    height: 560
    when: windowShown
    visible: true

    readonly property string addPath: "/cli/meeting/add"

    Component {
        id: formComponent
        VlScheduleMeetingContainer { width: 600; height: 560 }
    }
    SignalSpy { id: closeSpy; signalName: "closeRequested" }
    // The answer may come back before the key press returns: the overlay's
    // showing is caught as it happens, not looked for afterwards.
    SignalSpy { id: busySpy; signalName: "visibleChanged" }
    SignalSpy { id: hubSpy; target: O_Signaler; signalName: "sig_meeting_scheduleResponse" }
    Component {
        id: winComponent
        VlScheduleMeetingWin {}
    }

    function lan(key, text) { return O_FormsTest.text(key, text) }
    function zoneRow(iana) { return O_vlScheduleMeetingWinMgr.timeZoneModel().indexOf(iana) }

    function init() {
        verify(O_FormsReady, "the database, the REST server or the sign-in failed")
        O_FormsTest.setStalled(false)
        O_FormsTest.setNow("2030-01-15 10:07")
        O_FormsTest.clearRequests()
        O_vlScheduleMeetingWinMgr.roomId = 0
        // The offscreen platform hands activation to a shown toast; the
        // keyboard cases need the test window back.
        VlToastMgr.destroyToast()
        // One pass of the event loop (no waiting): the toast is deleted.
        wait(0)
        var win = testCase.Window.window
        win.requestActivate()
        tryVerify(function () { return win.active }, 5000)
    }
    function cleanup() {
        O_FormsTest.setStalled(false)
    }

    function makeForm() {
        var form = createTemporaryObject(formComponent, testCase)
        verify(form !== null)
        closeSpy.clear()
        closeSpy.target = form
        // Focus comes back once the window is active again.
        tryVerify(function () {
            form.topicField.forceActiveFocus()
            return form.topicField.activeFocus
        }, 5000)
        return form
    }
    function typeText(text) {
        for (var i = 0; i < text.length; ++i)
            keyClick(text.charAt(i))
    }
    // A user's choice in a list: the list then follows the logic object.
    function choose(box, index) {
        box.activated(index)
    }
    function chooseText(box, text) {
        var index = box.find(text)
        verify(index >= 0, text)
        box.activated(index)
    }
    function waitIdle(form) {
        tryCompare(form.impl, "loading", false, 10000)
    }

    function test_newMeetingStartsAtTheNextHalfHour() {
        var form = makeForm()
        compare(form.startDateField.text, "2030-01-15")
        compare(form.startHourBox.currentText, "10")
        compare(form.startMinuteBox.currentText, "30")
        compare(form.durationHourBox.currentText, "1")
        compare(form.durationMinuteBox.currentText, "0")
        compare(form.zoneBox.currentText, "Europe/London")
        compare(form.startEntry, "2030-01-15 10:30")
        compare(form.endEntry, "2030-01-15 11:30")
        compare(form.commitButton.text, lan("VL10511", "预约"))
        compare(form.topicField.placeholderText, lan("VL10586", "xxx的预约会议").replace("xxx", "Alice Demo"))
        verify(!form.busyOverlay.visible)
        // The date picker names months and days in the interface's language.
        compare(form.calendar.localLan, O_VlLan.curLanIndex === 1 ? "zh_CN" : "en_US")
    }

    // Everything entered, in another zone, through the keyboard's commit.
    function test_enteredFieldsReachTheRequest() {
        var form = makeForm()
        var warning = findChild(form, "topicWarning")
        verify(!warning.visible)
        typeText("Budget (Q1)!")
        compare(form.topicField.text, "Budget Q1")
        // The last edit left out "!": the form says so, naming it.
        verify(warning.visible, "a dropped character is told")
        verify(warning.text.indexOf("!") >= 0, warning.text)
        typeText("x")
        verify(!warning.visible, "an edit that drops nothing clears the word")
        keyClick(Qt.Key_Backspace)
        compare(form.topicField.text, "Budget Q1")
        typeText(":?")
        compare(form.topicField.text, "Budget Q1")
        verify(warning.visible)
        verify(warning.text.indexOf("?") >= 0, warning.text)

        // Asia/Shanghai is UTC+8: now is 18:07 there, the start moves to 18:30.
        choose(form.zoneBox, zoneRow("Asia/Shanghai"))
        compare(form.zoneBox.currentText, "Asia/Shanghai")
        compare(form.startEntry, "2030-01-15 18:30")
        chooseText(form.startHourBox, "20")
        chooseText(form.startMinuteBox, "45")
        compare(form.startHourBox.currentText, "20")
        compare(form.startMinuteBox.currentText, "45")
        chooseText(form.durationHourBox, "2")
        chooseText(form.durationMinuteBox, "15")
        compare(form.impl.durationMin, 135)
        compare(form.endEntry, "2030-01-15 23:00")
        compare(form.impl.endDate, "2030-01-15")
        form.descArea.text = "Line one\nline two"
        compare(form.descArea.text, "Line oneline two")

        form.topicField.forceActiveFocus()
        busySpy.clear()
        busySpy.target = form.busyOverlay
        keyClick(Qt.Key_Return)
        waitIdle(form)
        verify(busySpy.count >= 1, "the form showed it was busy")
        compare(closeSpy.count, 1, "a successful add closes the form")

        var sent = O_FormsTest.bodies(addPath)
        compare(sent.length, 1)
        compare(sent[0].roomName, "Budget Q1")
        compare(sent[0].roomDesc, "Line oneline two")
        compare(sent[0].startTime, "2030-01-15 12:45:00")
        compare(sent[0].endTime, "2030-01-15 15:00:00")
        compare(sent[0].roomType, "0")
        compare(sent[0].isRepeatRule, "1")
        verify(sent[0].timeZoneCode !== undefined && sent[0].timeZoneCode !== "")
        verify(sent[0].repeatRule === undefined)
    }

    function test_emptyTopicCommitsThePlaceholder() {
        var form = makeForm()
        form.commitButton.clicked()
        waitIdle(form)
        var sent = O_FormsTest.bodies(addPath)
        compare(sent.length, 1)
        compare(sent[0].roomName, lan("VL10586", "xxx的预约会议").replace("xxx", "Alice Demo"))
        compare(sent[0].startTime, "2030-01-15 10:30:00")
        compare(sent[0].endTime, "2030-01-15 11:30:00")
    }

    function test_refusedEntriesShowTheMessage_data() {
        var ideographs = function (n) { return new Array(n + 1).join("会") }
        return [
            { tag: "start in the past", topic: "", hour: 9, key: "VL10216", text: "开始时间必须大于当前时间" },
            { tag: "topic of 41 ideographs", topic: ideographs(41), hour: 11, key: "VL10080", text: "会议主题名称过长" }
        ]
    }
    function test_refusedEntriesShowTheMessage(data) {
        var form = makeForm()
        form.topicField.text = data.topic
        choose(form.startHourBox, data.hour)
        mouseClick(form.commitButton)
        compare(form.errorText, lan(data.key, data.text))
        verify(!form.impl.loading)
        verify(form.commitButton.enabled, "the form stays open for another try")
        compare(closeSpy.count, 0)
        compare(O_FormsTest.bodies(addPath).length, 0)
    }

    function test_fortyIdeographsPass() {
        var form = makeForm()
        form.topicField.text = new Array(41).join("会")
        form.commitButton.clicked()
        waitIdle(form)
        compare(form.errorText, "")
        compare(O_FormsTest.bodies(addPath).length, 1)
    }

    // The server holds its answer: neither the button, Enter nor a click on
    // the overlay sends a second request.
    function test_requestInFlightBlocksASecondCommit() {
        var form = makeForm()
        O_FormsTest.setStalled(true)
        mouseClick(form.commitButton)
        verify(form.impl.loading)
        verify(form.busyOverlay.visible)
        verify(!form.commitButton.enabled)
        tryVerify(function () { return O_FormsTest.bodies(addPath).length === 1 }, 10000)

        verify(!form.commit())
        mouseClick(form.commitButton)
        form.topicField.forceActiveFocus()
        keyClick(Qt.Key_Return)
        mouseClick(form.startHourBox)
        verify(!form.startHourBox.popup.visible, "input below the overlay is blocked")

        O_FormsTest.setStalled(false)
        waitIdle(form)
        compare(O_FormsTest.bodies(addPath).length, 1)
        // The held request ends in a failure: its message shows, the form stays.
        verify(form.errorText !== "")
        compare(closeSpy.count, 0)
        verify(form.commitButton.enabled)
    }

    function test_escapeCloses() {
        var form = makeForm()
        keyClick(Qt.Key_Escape)
        compare(closeSpy.count, 1)
        mouseClick(form.cancelButton)
        compare(closeSpy.count, 2)
        compare(O_FormsTest.bodies(addPath).length, 0)
    }

    function test_tabVisitsTheFieldsInOrder() {
        var form = makeForm()
        var order = ["topicField", "startDateField", "startHourBox", "startMinuteBox", "durationHourBox",
                     "durationMinuteBox", "zoneBox", "descArea", "repeatBox", "commitButton", "cancelButton"]
        compare(form.Window.activeFocusItem.objectName, order[0])
        for (var i = 1; i < order.length; ++i) {
            keyClick(Qt.Key_Tab)
            compare(form.Window.activeFocusItem.objectName, order[i], "after " + order[i - 1])
        }
        for (var j = order.length - 2; j >= 0; --j) {
            keyClick(Qt.Key_Backtab)
            compare(form.Window.activeFocusItem.objectName, order[j], "back from " + order[j + 1])
        }
    }

    function test_descriptionIsCutAndWarns() {
        var form = makeForm()
        form.descArea.text = new Array(302).join("a")
        compare(form.descArea.text.length, 300)
        verify(findChild(form, "descWarning").visible)
        verify(form.commitButton.enabled)
        form.descArea.text = "short"
        verify(!findChild(form, "descWarning").visible)
    }

    function test_durationListsNeverOfferZero() {
        var form = makeForm()
        // 1 h 0 min: the hour list starts at 1, the minute list at 0.
        compare(form.durationHourBox.textAt(0), "1")
        compare(form.durationMinuteBox.textAt(0), "0")
        choose(form.durationMinuteBox, 30)
        compare(form.impl.durationMin, 90)
        compare(form.durationHourBox.textAt(0), "0")
        choose(form.durationHourBox, 0)
        compare(form.impl.durationMin, 30)
        compare(form.durationMinuteBox.textAt(0), "1")
        compare(form.durationMinuteBox.currentText, "30")
    }

    function test_recurrence_data() {
        return [
            { tag: "done", done: true, repeat: true },
            { tag: "cancelled", done: false, repeat: false }
        ]
    }
    function test_recurrence(data) {
        var form = makeForm()
        var win = form.openRecurrence()
        verify(win !== null)
        if (data.done)
            win.signalDone(win.rule)
        else
            win.signalCancel()
        compare(form.info.isRepeat, data.repeat)
        compare(form.repeatBox.checked, data.repeat)
        compare(findChild(form, "repeatSummary").visible, data.repeat)
        form.commitButton.clicked()
        waitIdle(form)
        var sent = O_FormsTest.bodies(addPath)
        compare(sent.length, 1)
        compare(sent[0].isRepeatRule, data.repeat ? "2" : "1")
        compare(sent[0].roomType, data.repeat ? "2" : "0")
        compare(sent[0].repeatRule !== undefined, data.repeat)
    }

    function test_untickingClearsTheRepetition() {
        var form = makeForm()
        form.info.isRepeat = true
        mouseClick(form.repeatBox)
        verify(!form.info.isRepeat)
        verify(!form.repeatBox.checked)
    }

    // A meeting added through the form, then opened again for an edit: the
    // form shows what the server holds and saves the change as an update.
    function test_editShowsTheMeetingAndSavesAnUpdate() {
        hubSpy.clear()
        var form = makeForm()
        form.topicField.text = "Quarterly review"
        form.descArea.text = "Numbers"
        chooseText(form.startHourBox, "14")
        chooseText(form.startMinuteBox, "15")
        chooseText(form.durationMinuteBox, "30")
        form.commitButton.clicked()
        waitIdle(form)
        compare(hubSpy.count, 1)
        var roomId = hubSpy.signalArguments[0][3]
        verify(roomId > 0)

        O_FormsTest.clearRequests()
        O_vlScheduleMeetingWinMgr.roomId = roomId
        var edit = makeForm()
        tryCompare(edit.detail, "loading", false, 10000)
        compare(edit.commitButton.text, lan("VL10121", "保存"))
        compare(edit.topicField.text, "Quarterly review")
        compare(edit.descArea.text, "Numbers")
        compare(edit.startEntry, "2030-01-15 14:15")
        compare(edit.impl.durationMin, 90)
        compare(edit.zoneBox.currentText, "Europe/London")

        edit.topicField.selectAll()
        typeText("Annual review")
        keyClick(Qt.Key_Return)
        waitIdle(edit)
        compare(hubSpy.count, 1, "an update announces nothing")
        var sent = O_FormsTest.bodies("/cli/meeting/update")
        compare(sent.length, 1)
        compare(Number(sent[0].roomId), Number(roomId))
        compare(sent[0].roomName, "Annual review")
        compare(sent[0].roomDesc, "Numbers")
        compare(sent[0].startTime, "2030-01-15 14:15:00")
        compare(sent[0].endTime, "2030-01-15 15:45:00")
        compare(O_FormsTest.bodies(addPath).length, 0)
    }

    // The window follows its manager: shown with the form, titled for a new
    // meeting, and closed by the form's Esc.
    function test_windowShowsTheFormAndCloses() {
        var win = createTemporaryObject(winComponent, testCase)
        verify(win !== null)
        O_vlScheduleMeetingWinMgr.signalShow()
        tryVerify(function () { return win.visible && win.contentBarObj !== null }, 5000)
        compare(win.title, lan("VL10512", "预约会议"))
        compare(win.width, 600 + 2 * GlobalStyle.gDropShadowSize)
        compare(win.height, 560 + 2 * GlobalStyle.gDropShadowSize)
        verify(O_vlScheduleMeetingWinMgr.showState())
        var form = win.contentBarObj
        compare(form.startEntry, "2030-01-15 10:30")
        form.closeRequested()
        tryVerify(function () { return !win.visible }, 5000)
        verify(!O_vlScheduleMeetingWinMgr.showState())
    }

    function test_holdsWhenResized_data() {
        return [ { tag: "small", w: 420, h: 320 }, { tag: "large", w: 1000, h: 800 } ]
    }
    function test_holdsWhenResized(data) {
        var form = makeForm()
        form.width = data.w
        form.height = data.h
        var button = form.commitButton.mapToItem(form, 0, 0)
        verify(button.x >= 0 && button.x + form.commitButton.width <= form.width)
        verify(button.y >= 0 && button.y + form.commitButton.height <= form.height)
        var topic = form.topicField.mapToItem(form, 0, 0)
        verify(topic.x + form.topicField.width <= form.width)
        verify(form.topicField.width >= 120)
        var cancel = form.cancelButton.mapToItem(form, 0, 0)
        verify(cancel.x + form.cancelButton.width <= form.width)
    }

    function test_helpers_data() {
        return [
            { tag: "topic filter", got: Fun.filterTopic("a[b]~!#$%^&*()+=|{}:;<>?`@\\\"c！￥…（）—【】；：“”‘’。，、？\t\nd -_,./'e"),
              want: "abcd -_,./'e" },
            { tag: "12-hour list", got: Fun.hourTexts(false).join(","), want: "12,01,02,03,04,05,06,07,08,09,10,11" },
            { tag: "1 pm in 12-hour rows", got: Fun.hourRow(13, false) + "/" + Fun.ampmRow(13), want: "1/1" },
            { tag: "12 am back to 0", got: String(Fun.hour24Of(0, 0, false)), want: "0" },
            { tag: "end over midnight", got: Fun.addMinutes("2030-12-31 23:45", 30), want: "2031-01-01 00:15" },
            { tag: "fifth week is the last", got: JSON.stringify(Fun.dayFacts(new Date(2030, 0, 29))),
              want: JSON.stringify({ "monthWeekNo": -1, "monthWeekday": 2, "bymonth": 1, "bymonthday": 29 }) },
            { tag: "description", got: Fun.cleanDesc("a\r\nb" + new Array(400).join("c"), 300).length, want: 300 }
        ]
    }
    function test_helpers(data) {
        compare(data.got, data.want)
    }
}
