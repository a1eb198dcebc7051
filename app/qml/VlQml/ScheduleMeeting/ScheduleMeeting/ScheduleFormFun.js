.pragma library

// Rules of the schedule form that need no window: the topic and description
// filters, the 12/24-hour lists, the duration lists and the entered times.

// Characters a meeting topic may not hold (letters, digits, spaces and
// - _ , . / ' stay).
var topicBanned = "[]~!#$%^&*()+=|{}:;<>?`@\\\"" + "！￥…（）—【】；：“”‘’。，、？" + "\t\r\n"

function filterTopic(text) {
    var out = ""
    for (var i = 0; i < text.length; ++i) {
        if (topicBanned.indexOf(text.charAt(i)) < 0)
            out += text.charAt(i)
    }
    return out
}

// The characters of text that a topic cannot hold, each once, in order;
// tabs and line breaks are not named.
function droppedTopicChars(text) {
    var out = ""
    for (var i = 0; i < text.length; ++i) {
        var c = text.charAt(i)
        if (topicBanned.indexOf(c) >= 0 && "\t\r\n".indexOf(c) < 0 && out.indexOf(c) < 0)
            out += (out.length > 0 ? " " : "") + c
    }
    return out
}

// Line breaks removed, then cut to max characters without leaving half of a
// surrogate pair.
function cleanDesc(text, max) {
    var out = text.replace(/[\r\n]/g, "")
    if (out.length > max) {
        out = out.substring(0, max)
        var last = out.charCodeAt(out.length - 1)
        if (last >= 0xD800 && last <= 0xDBFF)
            out = out.substring(0, out.length - 1)
    }
    return out
}

function pad2(n) {
    return (n < 10 ? "0" : "") + n
}

// The hour list: "00".."23" in 24-hour mode, "12", "01".."11" otherwise.
function hourTexts(mode24) {
    var out = []
    for (var h = 0; h < (mode24 ? 24 : 12); ++h)
        out.push(mode24 ? pad2(h) : (h === 0 ? "12" : pad2(h)))
    return out
}

// Row of a 0..23 hour in the hour list and the AM (0) / PM (1) list.
function hourRow(hour24, mode24) {
    if (hour24 < 0)
        return -1
    return mode24 ? hour24 : hour24 % 12
}
function ampmRow(hour24) {
    return hour24 >= 12 ? 1 : 0
}
function hour24Of(row, ampm, mode24) {
    return mode24 ? row : row + (ampm === 1 ? 12 : 0)
}

// Duration lists: hours 0..24 and minutes 0..59; while one of the two is 0
// the other starts at 1, so no duration is ever 0.
function durationHours(minutes) {
    var first = minutes === 0 ? 1 : 0
    var out = []
    for (var h = first; h <= 24; ++h)
        out.push(h)
    return out
}
function durationMinutes(hours) {
    var first = hours === 0 ? 1 : 0
    var out = []
    for (var m = first; m <= 59; ++m)
        out.push(m)
    return out
}

// "yyyy-MM-dd HH:mm" of a date text and hour and minute numbers; empty when
// one of them is missing.
function entryText(date, hour24, minute) {
    if (!date || hour24 < 0 || minute < 0)
        return ""
    return date + " " + pad2(hour24) + ":" + pad2(minute)
}

// A wall-clock entry plus minutes, counted on the calendar (no zone: the
// form's times are wall-clock times in the chosen zone).
function addMinutes(entry, minutes) {
    var m = /^(\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2})$/.exec(entry)
    if (!m)
        return ""
    var t = new Date(Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3]), Number(m[4]), Number(m[5]))
                     + minutes * 60000)
    return t.getUTCFullYear() + "-" + pad2(t.getUTCMonth() + 1) + "-" + pad2(t.getUTCDate()) + " "
            + pad2(t.getUTCHours()) + ":" + pad2(t.getUTCMinutes())
}

// A "yyyy-MM-dd" text as a local Date at midnight; null when it is not one.
function parseDate(text) {
    var m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text || "")
    if (!m)
        return null
    var d = new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]))
    return isNaN(d.getTime()) ? null : d
}

// What a monthly or yearly rule keeps of the start day: the week of the
// month (the fifth week is "the last", -1), the weekday (0 Sunday), the
// month (1..12) and the day.
function dayFacts(date) {
    var week = Math.floor((date.getDate() - 1) / 7) + 1
    return {
        "monthWeekNo": week === 5 ? -1 : week,
        "monthWeekday": date.getDay(),
        "bymonth": date.getMonth() + 1,
        "bymonthday": date.getDate()
    }
}
