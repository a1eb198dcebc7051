import QtQuick 2.15
import QtTest 1.15
import "qrc:/VlQml/VlQml/ScheduleMeeting/ScheduleMeeting/MeetingListFun.js" as ListFun

// The rules behind the meeting lists, as tables of known answers. The zone is
// Europe/Berlin; 29 March 2026 is its switch to summer time.
TestCase {
    name: "MeetingListFun"

    function keyText(key, text) { return key }

    function test_groupTitle_data() {
        var now = new Date(2026, 2, 29, 1, 30)
        return [
            { tag: "running group", title: "meeting", lan: 0, past: false, out: "VL10590" },
            { tag: "today", title: "2026-03-29", lan: 0, past: false, out: "VL10614" },
            { tag: "tomorrow across the clock change", title: "2026-03-30", lan: 0, past: false, out: "VL10615" },
            { tag: "yesterday in the past list", title: "2026-03-28", lan: 0, past: true, out: "VL10616" },
            { tag: "yesterday in the upcoming list is a date", title: "2026-03-28", lan: 0, past: false, out: "Mar 28" },
            { tag: "tomorrow in the past list is a date", title: "2026-03-30", lan: 0, past: true, out: "Mar 30" },
            { tag: "this year in English", title: "2026-12-05", lan: 0, past: false, out: "Dec 5" },
            { tag: "this year in Chinese", title: "2026-12-05", lan: 1, past: false, out: "12月 5日" },
            { tag: "next year adds the year", title: "2027-01-02", lan: 0, past: false, out: "Jan 2, 2027" },
            { tag: "last year in Chinese", title: "2025-12-31", lan: 1, past: true, out: "12月 31日, 2025" },
            { tag: "not a day", title: "garbage", lan: 0, past: false, out: "garbage" }
        ].map(function (row) { row.now = now; return row })
    }
    function test_groupTitle(data) {
        compare(ListFun.groupTitle(data.title, data.lan, data.now, data.past, keyText), data.out)
    }

    // host, status, in meeting, running room -> the entries shown (start's
    // enabled state in brackets).
    function test_menuState_data() {
        return [
            { tag: "host, not begun", host: true, status: 0, inMeeting: false, cur: false,
              shown: "details start(on) invite edit cancel" },
            { tag: "host, not begun, in another meeting", host: true, status: 0, inMeeting: true, cur: false,
              shown: "details start(off) invite edit cancel" },
            { tag: "host, running, in it", host: true, status: 1, inMeeting: true, cur: true,
              shown: "details start(off) invite edit" },
            { tag: "host, not begun, is the running room", host: true, status: 0, inMeeting: true, cur: true,
              shown: "details start(off) invite edit" },
            { tag: "guest, not begun", host: false, status: 0, inMeeting: false, cur: false,
              shown: "details invite decline" },
            { tag: "guest, running", host: false, status: 1, inMeeting: false, cur: false,
              shown: "details join invite decline" },
            { tag: "guest, running, in another meeting", host: false, status: 1, inMeeting: true, cur: false,
              shown: "details invite decline" },
            { tag: "guest, running, in it", host: false, status: 1, inMeeting: true, cur: true,
              shown: "details invite" }
        ]
    }
    function test_menuState(data) {
        var state = ListFun.menuState(data.host, data.status, data.inMeeting, data.cur)
        var shown = []
        for (var name of ["details", "start", "join", "invite", "edit", "cancel", "decline"]) {
            if (state[name].visible)
                shown.push(name === "start" ? "start(" + (state.start.enabled ? "on" : "off") + ")" : name)
        }
        compare(shown.join(" "), data.shown)
    }

    function test_actionLine_data() {
        var start = 1800000000
        return [
            { tag: "guest, running", host: false, status: 1, inMeeting: false, now: start - 600, join: true, begin: false },
            { tag: "guest, running, in a meeting", host: false, status: 1, inMeeting: true, now: start, join: false, begin: false },
            { tag: "guest, not begun", host: false, status: 0, inMeeting: false, now: start, join: false, begin: false },
            { tag: "host before the start", host: true, status: 0, inMeeting: false, now: start - 1, join: false, begin: false },
            { tag: "host at the start", host: true, status: 0, inMeeting: false, now: start, join: false, begin: true },
            { tag: "host at the end", host: true, status: 0, inMeeting: false, now: start + 3600, join: false, begin: true },
            { tag: "host after the end", host: true, status: 0, inMeeting: false, now: start + 3601, join: false, begin: false },
            { tag: "host in a meeting", host: true, status: 0, inMeeting: true, now: start + 10, join: false, begin: false }
        ]
    }
    function test_actionLine(data) {
        var start = 1800000000
        var line = ListFun.actionLine(data.host, data.status, data.inMeeting, start, start + 3600, data.now * 1000)
        compare(line.join, data.join)
        compare(line.start, data.begin)
    }

    function test_startLineInterval_data() {
        var nowMs = 1800000000000
        return [
            { tag: "ten seconds ahead", status: 0, start: 1800000010, now: nowMs, out: 11000 },
            { tag: "half a second ahead", status: 0, start: 1800000001, now: nowMs + 500, out: 1500 },
            { tag: "just under the cap", status: 0, start: 1800000000 + 2147482, now: nowMs + 353, out: 2147482647 },
            { tag: "capped", status: 0, start: 1800000000 + 2147483, now: nowMs, out: 2147483647 },
            { tag: "thirty days ahead, capped", status: 0, start: 1800000000 + 30 * 86400, now: nowMs, out: 2147483647 },
            { tag: "start now", status: 0, start: 1800000000, now: nowMs, out: 0 },
            { tag: "start past", status: 0, start: 1799999000, now: nowMs, out: 0 },
            { tag: "running meeting", status: 1, start: 1800000010, now: nowMs, out: 0 }
        ]
    }
    function test_startLineInterval(data) {
        compare(ListFun.startLineInterval(data.status, data.start, data.now), data.out)
    }
}
