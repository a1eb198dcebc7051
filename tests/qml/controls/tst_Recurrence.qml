import QtQuick 2.15
import QtTest 1.15
import Globle 1.0
import VlImpl 1.0

TestCase {
    id: testCase
    name: "Recurrence"

    Component {
        id: ruleCom
        MeetingRepeatInfo {}
    }

    // Monday and Wednesday (index 0 is Sunday).
    readonly property var monWed: [false, true, false, true, false, false, false]
    // Chinese joins the days with a bare comma, English with a comma and a space.
    readonly property string daySep: O_VlLan.curLanIndex === 1 ? "," : ", "

    function test_text_data() {
        return [
            { tag: "daily", rule: { freq: MeetingRepeatInfo.DAILY, interval: 1 }, out: "每天" },
            { tag: "every 3 days", rule: { freq: MeetingRepeatInfo.DAILY, interval: 3 }, out: "每3天" },
            { tag: "weekly", rule: { freq: MeetingRepeatInfo.WEEKLY, interval: 1, byday: monWed }, out: "每个星期星期一" + daySep + "星期三" },
            { tag: "every 2 weeks", rule: { freq: MeetingRepeatInfo.WEEKLY, interval: 2, byday: monWed }, out: "每2周的星期一" + daySep + "星期三" },
            { tag: "monthly on day", rule: { freq: MeetingRepeatInfo.MONTHLY, interval: 1, monthRepeatType: 0, bymonthday: 15 }, out: "每月第15天" },
            { tag: "every 2 months on day", rule: { freq: MeetingRepeatInfo.MONTHLY, interval: 2, monthRepeatType: 0, bymonthday: 15 }, out: "每2个月的第15天" },
            { tag: "monthly on ordinal", rule: { freq: MeetingRepeatInfo.MONTHLY, interval: 1, monthRepeatType: 1, monthWeekNo: 2, monthWeekday: 2 }, out: "每月第二个星期二" },
            { tag: "every 3 months on last", rule: { freq: MeetingRepeatInfo.MONTHLY, interval: 3, monthRepeatType: 1, monthWeekNo: -1, monthWeekday: 5 }, out: "每3个月的最后一个星期五" },
            { tag: "unknown ordinal is first", rule: { freq: MeetingRepeatInfo.MONTHLY, interval: 1, monthRepeatType: 1, monthWeekNo: 7, monthWeekday: 0 }, out: "每月第一个星期日" },
            { tag: "yearly", rule: { freq: MeetingRepeatInfo.YEARLY, interval: 1, bymonth: 3, bymonthday: 8 }, out: "每年三月8日" },
            { tag: "every 2 years", rule: { freq: MeetingRepeatInfo.YEARLY, interval: 2, bymonth: 12, bymonthday: 31 }, out: "每2年的十二月31日" },
            { tag: "yearly from the meeting date", rule: { freq: MeetingRepeatInfo.YEARLY, interval: 1 }, out: "每年七月4日" },
            { tag: "other frequency", rule: { freq: MeetingRepeatInfo.NONE, interval: 1 }, out: "" }
        ]
    }
    function test_text(data) {
        var rule = createTemporaryObject(ruleCom, testCase, data.rule)
        verify(rule !== null)
        compare(TF.returnRecRoluStr(rule, new Date(2024, 6, 4, 9, 30)), data.out)
    }

    function test_noRule() {
        compare(TF.returnRecRoluStr(null, new Date()), "")
    }

    function test_names() {
        compare(TF.getWeekdayStr(0), "星期日")
        compare(TF.getWeekdayStr(6), "星期六")
        compare(TF.getMonthStr(1), "一月")
        compare(TF.getMonthStr(12), "十二月")
        compare(TF.getMonthStr(13), "")
    }
}
