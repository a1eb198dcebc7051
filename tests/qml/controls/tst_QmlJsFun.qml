import QtQuick 2.15
import QtTest 1.15
import Globle 1.0

TestCase {
    name: "QmlJsFun"

    function test_hoursTo12_data() {
        return [
            { tag: "midnight", hour: 0, mode: false, out: 12 },
            { tag: "1 pm", hour: 13, mode: false, out: 1 },
            { tag: "noon", hour: 12, mode: false, out: 12 },
            { tag: "morning", hour: 5, mode: false, out: 5 },
            { tag: "11 pm", hour: 23, mode: false, out: 11 },
            { tag: "24-hour mode", hour: 13, mode: true, out: 13 }
        ]
    }
    function test_hoursTo12(data) {
        compare(QmlJsFun.theHoursTo12(data.hour, data.mode), data.out)
    }

    function test_hoursTo24_data() {
        return [
            { tag: "12 AM", hour: 12, ap: "AM", out: 0 },
            { tag: "12 PM", hour: 12, ap: "PM", out: 12 },
            { tag: "1 PM", hour: 1, ap: "PM", out: 13 },
            { tag: "11 AM", hour: 11, ap: "AM", out: 11 },
            { tag: "PM by flag", hour: 3, ap: 1, out: 15 }
        ]
    }
    function test_hoursTo24(data) {
        compare(QmlJsFun.theHoursTo24(data.hour, data.ap), data.out)
    }

    function test_getDays_data() {
        return [
            { tag: "over a leap day", a: "2024-02-28", b: "2024-03-01", out: 2 },
            { tag: "over a clock change", a: "2024-03-20", b: "2024-04-10", out: 21 },
            { tag: "same day", a: "2024-05-05", b: "2024-05-05", out: 0 },
            { tag: "backwards", a: "2024-01-02", b: "2024-01-01", out: -1 },
            { tag: "dates with times", a: new Date(2024, 0, 1, 23, 59), b: new Date(2024, 0, 2, 0, 1), out: 1 }
        ]
    }
    function test_getDays(data) {
        compare(QmlJsFun.getDays(data.a, data.b), data.out)
    }

    function test_weeksFromStart_data() {
        return [
            { tag: "first day", d: "2024-01-01", out: 1 },
            { tag: "seventh day", d: "2024-01-07", out: 1 },
            { tag: "eighth day", d: "2024-01-08", out: 2 },
            { tag: "before the start", d: "2023-12-31", out: 0 }
        ]
    }
    function test_weeksFromStart(data) {
        compare(QmlJsFun.getWeeksFromStartDate("2024-01-01", data.d), data.out)
    }

    function test_randomIntIsWholeAndInRange() {
        var seen = {}
        for (var i = 0; i < 300; ++i) {
            var v = QmlJsFun.getRandomInt(1, 3)
            verify(v === 1 || v === 2 || v === 3, "got " + v)
            seen[v] = true
        }
        verify(seen[1] && seen[2] && seen[3])
        compare(QmlJsFun.getRandomInt(4, 4), 4)
    }

    function test_formatting() {
        compare(QmlJsFun.fix(5, 3), "005")
        compare(QmlJsFun.fix(1234, 2), "1234")
        var d = new Date(2024, 0, 5, 7, 8, 9, 45)
        compare(QmlJsFun.format(d, "yyyy-MM-dd hh:mm:ss q S"), "2024-01-05 07:08:09 1 45")
        compare(QmlJsFun.format(d, "yy/M/d"), "24/1/5")
        var afternoon = new Date(2024, 0, 5, 13, 7).getTime() / 1000
        compare(QmlJsFun.formatTime(afternoon, true, 0), "13:07")
        compare(QmlJsFun.formatTime(afternoon, false, 0), "01:07 PM")
        compare(QmlJsFun.formatTime(new Date(2024, 0, 5, 0, 30).getTime() / 1000, false, 0), "12:30 AM")
        compare(QmlJsFun.apText(13, true, 0), "")
        compare(QmlJsFun.apText(9, false, 0), "AM")
        compare(QmlJsFun.formatDate(afternoon, 0), "Jan 5, 2024")
        compare(QmlJsFun.trim("  a b \n"), "a b")
        compare(QmlJsFun.ltrim("  a "), "a ")
        compare(QmlJsFun.rtrim("  a "), "  a")
    }

    function test_relativeDays() {
        var now = new Date()
        var today = QmlJsFun.format(now, "yyyy-MM-dd")
        var y = new Date(now.getFullYear(), now.getMonth(), now.getDate() - 1)
        var t = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1)
        verify(QmlJsFun.isToday(today))
        verify(QmlJsFun.isYesterday(QmlJsFun.format(y, "yyyy-MM-dd")))
        verify(QmlJsFun.isTomorrow(QmlJsFun.format(t, "yyyy-MM-dd")))
        verify(!QmlJsFun.isToday("not a date"))
        verify(QmlJsFun.isCurrenYear(today))
        verify(QmlJsFun.isTodayByTime(now.getTime() / 1000))
        var s = now.getTime() / 1000
        verify(QmlJsFun.inCurrentTime(s - 60, s + 60))
        verify(!QmlJsFun.inCurrentTime(s + 60, s + 120))
    }
}
