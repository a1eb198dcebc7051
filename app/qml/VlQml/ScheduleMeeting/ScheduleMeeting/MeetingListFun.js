.pragma library
.import "../../Globle/Globle/QmlJsFun.js" as F

// Rules of the home window's meeting lists, kept apart from the items so that
// each can be checked on its own.

// Longest interval a QML timer takes (a signed 32-bit millisecond count).
var maxTimerMs = 2147483647

// Heading of a day group: "meeting" is the running group; day groups are
// "yyyy-MM-dd" in local time. withYesterday is for the past list. lanText
// (key, default) translates; now is a Date.
function groupTitle(title, lan, now, withYesterday, lanText) {
    if (title === "meeting")
        return lanText("VL10590", "进行中...")
    var day = F.parseDay(title)
    if (!day)
        return String(title)
    var offset = F.getDays(now, day)
    if (offset === 0)
        return lanText("VL10614", "今天")
    if (offset === 1 && !withYesterday)
        return lanText("VL10615", "明天")
    if (offset === -1 && withYesterday)
        return lanText("VL10616", "昨天")
    var text = F.lanLocale(lan).monthName(day.getMonth(), 1 /* Locale.ShortFormat */) + " " + day.getDate()
    if (lan === 1)
        text += "日"
    if (day.getFullYear() !== now.getFullYear())
        text += ", " + day.getFullYear()
    return text
}

// Entries of an item's right-button menu: visible, and enabled where it can
// be greyed out.
function menuState(isHost, meetingStatus, inMeeting, isCurrentRoom) {
    return {
        "details": { "visible": true, "enabled": true },
        "start": { "visible": isHost, "enabled": !inMeeting },
        "join": { "visible": !isHost && meetingStatus === 1 && !inMeeting, "enabled": true },
        "invite": { "visible": true, "enabled": true },
        "edit": { "visible": isHost, "enabled": true },
        "cancel": { "visible": isHost && meetingStatus === 0 && !isCurrentRoom, "enabled": true },
        "decline": { "visible": !isHost && !isCurrentRoom, "enabled": true }
    }
}

// The action line under an item: join a running meeting of another host,
// or start one's own during its planned time. Hidden while in a meeting.
function actionLine(isHost, meetingStatus, inMeeting, hopeStartSec, hopeEndSec, nowMs) {
    var nowSec = nowMs / 1000
    var join = !inMeeting && !isHost && meetingStatus === 1
    var start = !inMeeting && isHost && nowSec >= hopeStartSec && nowSec <= hopeEndSec
    return { "join": join, "start": start }
}

// When to look at the action line again: at the planned start plus one
// second, capped at the longest timer; 0 when there is nothing to wait for
// (a running meeting, or a start already past).
function startLineInterval(meetingStatus, hopeStartSec, nowMs) {
    if (meetingStatus !== 0)
        return 0
    var wait = hopeStartSec * 1000 - nowMs
    if (!(wait > 0))
        return 0
    return Math.min(wait + 1000, maxTimerMs)
}
