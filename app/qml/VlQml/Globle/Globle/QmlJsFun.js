.pragma library

// Date, time and text helpers shared by the windows.

function fix(num, length) {
    var s = String(num)
    while (s.length < length)
        s = "0" + s
    return s
}

function sameDay(a, b) {
    return a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate()
}

// "yyyy-mm-dd" as a local date; null for anything else.
function parseDay(text) {
    var m = /^(\d{4})-(\d{1,2})-(\d{1,2})/.exec(String(text))
    if (!m)
        return null
    return new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]))
}

function dayOffset(text, offset) {
    var d = parseDay(text)
    if (!d)
        return false
    var t = new Date()
    t.setDate(t.getDate() + offset)
    return sameDay(d, t)
}

function isTodayByTime(seconds) {
    return sameDay(new Date(seconds * 1000), new Date())
}
function isToday(text) {
    return dayOffset(text, 0)
}
function isYesterday(text) {
    return dayOffset(text, -1)
}
function isTomorrow(text) {
    return dayOffset(text, 1)
}
function isCurrenYear(text) {
    var d = parseDay(text)
    return d !== null && d.getFullYear() === new Date().getFullYear()
}

function inCurrentTime(start, end) {
    var now = Date.now() / 1000
    return now >= start && now <= end
}

function toDate(v) {
    if (v instanceof Date)
        return v
    var d = parseDay(v)
    return d ? d : new Date(v)
}

// Whole calendar days from start to end (negative when end is earlier);
// daylight-saving changes do not count.
function getDays(start, end) {
    var s = toDate(start)
    var e = toDate(end)
    var a = Date.UTC(s.getFullYear(), s.getMonth(), s.getDate())
    var b = Date.UTC(e.getFullYear(), e.getMonth(), e.getDate())
    return Math.round((b - a) / 86400000)
}

// Week of date counted from the week of start (1); 0 before start.
function getWeeksFromStartDate(start, date) {
    var days = getDays(start, date)
    if (days < 0)
        return 0
    return Math.floor(days / 7) + 1
}

function theHoursTo12(hour, timeMode) {
    if (timeMode || (hour >= 1 && hour <= 12))
        return hour
    if (hour === 0)
        return 12
    return hour - 12
}

function isPm(ap) {
    if (ap === true || ap === 1)
        return true
    if (typeof ap !== "string")
        return false
    return ap.toUpperCase() === "PM" || ap === Qt.locale("en_US").pmText || ap === Qt.locale("zh_CN").pmText
}

function theHoursTo24(hour, ap) {
    if (isPm(ap))
        return hour < 12 ? hour + 12 : hour
    return hour === 12 ? 0 : hour
}

function lanLocale(lan) {
    return Qt.locale(lan === 0 ? "en_US" : "zh_CN")
}

function apText(hour, timeMode, lan) {
    if (timeMode)
        return ""
    var loc = lanLocale(lan)
    return hour < 12 ? loc.amText : loc.pmText
}

// A whole number from min to max, both included.
function getRandomInt(min, max) {
    var lo = Math.ceil(Math.min(min, max))
    var hi = Math.floor(Math.max(min, max))
    return Math.floor(Math.random() * (hi - lo + 1)) + lo
}

// Date as text: y year, M month, d day, h hour, m minute, s second,
// q quarter, S milliseconds; doubled letters pad to two digits.
function format(date, fmt) {
    var o = {
        "M+": date.getMonth() + 1,
        "d+": date.getDate(),
        "h+": date.getHours(),
        "m+": date.getMinutes(),
        "s+": date.getSeconds(),
        "q+": Math.floor((date.getMonth() + 3) / 3),
        "S": date.getMilliseconds()
    }
    var out = fmt
    var y = /(y+)/.exec(out)
    if (y)
        out = out.replace(y[1], String(date.getFullYear()).substr(4 - y[1].length))
    for (var k in o) {
        var m = new RegExp("(" + k + ")").exec(out)
        if (m) {
            var v = String(o[k])
            out = out.replace(m[1], m[1].length === 1 ? v : fix(v, m[1].length))
        }
    }
    return out
}

function ltrim(s) {
    return String(s).replace(/^\s+/, "")
}
function rtrim(s) {
    return String(s).replace(/\s+$/, "")
}
function trim(s) {
    return String(s).replace(/^\s+|\s+$/g, "")
}

function formatTime(seconds, timeMode, lan) {
    var d = new Date(seconds * 1000)
    var h = d.getHours()
    var text = fix(theHoursTo12(h, timeMode), 2) + ":" + fix(d.getMinutes(), 2)
    var ap = apText(h, timeMode, lan)
    return ap.length > 0 ? text + " " + ap : text
}

function formatDate(seconds, lan) {
    var d = new Date(seconds * 1000)
    var month = lanLocale(lan).monthName(d.getMonth(), 1 /* Locale.ShortFormat */)
    return month + " " + d.getDate() + (lan === 1 ? "日" : "") + ", " + d.getFullYear()
}
