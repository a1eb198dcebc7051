pragma Singleton
import QtQuick 2.15
import VlImpl 1.0

// Tool functions shared by every window: unit conversion, safe HTML, the
// clock format and the texts of meeting repeat rules.
QtObject {
    // Logical pixels per millimetre of the primary screen.
    function pixelDensity() {
        var screens = Qt.application.screens
        if (screens && screens.length > 0 && screens[0].logicalPixelDensity > 0)
            return screens[0].logicalPixelDensity
        return 96 / 25.4
    }
    function pi2Po(pixel) {
        return pixel / (pixelDensity() * 25.4) * 72
    }
    function po2Pi(point) {
        return point * pixelDensity() * 25.4 / 72
    }

    function filterHtmlKeyWord(text) {
        if (text === undefined || text === null)
            return ""
        return String(text).replace(/&/g, "&amp;").replace(/"/g, "&quot;")
                           .replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }
    function escapeRegExp(text) {
        return String(text).replace(/[.*+?^${}()|[\]\\\/-]/g, "\\$&")
    }
    // The text escaped for rich text with every match of the key (case
    // ignored) in a font of the colour. Matching runs on the plain text, so
    // no entity of the escaped text is ever split or matched into.
    function textHightLight(text, key, color) {
        if (!text || !key)
            return text
        var source = String(text)
        var re = new RegExp(escapeRegExp(key), "gi")
        var out = ""
        var last = 0
        var m
        while ((m = re.exec(source)) !== null) {
            out += filterHtmlKeyWord(source.substring(last, m.index))
            out += "<font color=\"" + color + "\">" + filterHtmlKeyWord(m[0]) + "</font>"
            last = m.index + m[0].length
        }
        return out + filterHtmlKeyWord(source.substring(last))
    }
    function isLetter(text) {
        return /^[A-Za-z]$/.test(String(text))
    }
    // false for a 12-hour clock: the locale writes AM or PM into its time text.
    function checkTimeMode() {
        var loc = Qt.locale()
        var t = new Date().toLocaleTimeString(loc, Locale.ShortFormat)
        if (loc.amText.length > 0 && t.indexOf(loc.amText) >= 0)
            return false
        if (loc.pmText.length > 0 && t.indexOf(loc.pmText) >= 0)
            return false
        return true
    }

    function createQmlItem(parentItem, url, x, y, width, height) {
        var com = Qt.createComponent(url)
        if (com.status !== Component.Ready) {
            console.warn("createQmlItem:", url, com.errorString())
            return null
        }
        return com.createObject(parentItem, { "x": x, "y": y, "width": width, "height": height })
    }
    function createQmlWin(parentObj, url) {
        var com = Qt.createComponent(url)
        if (com.status !== Component.Ready) {
            console.warn("createQmlWin:", url, com.errorString())
            return null
        }
        return com.createObject(parentObj)
    }

    function lan(key, text) {
        return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text)
    }
    function fill(pattern, values) {
        var s = pattern
        for (var k in values)
            s = s.split("{" + k + "}").join(values[k])
        return s
    }
    function getWeekNoStr(n) {
        switch (n) {
        case 2: return lan("VL00894", "第二个")
        case 3: return lan("VL00895", "第三个")
        case 4: return lan("VL00896", "第四个")
        case -1: return lan("VL00897", "最后一个")
        default: return lan("VL00893", "第一个")
        }
    }
    function getWeekdayStr(d) {
        switch (d) {
        case 0: return lan("VL01033", "星期日")
        case 1: return lan("VL01027", "星期一")
        case 2: return lan("VL01028", "星期二")
        case 3: return lan("VL01029", "星期三")
        case 4: return lan("VL01030", "星期四")
        case 5: return lan("VL01031", "星期五")
        case 6: return lan("VL01032", "星期六")
        default: return ""
        }
    }
    function getMonthStr(m) {
        switch (m) {
        case 1: return lan("VL00902", "一月")
        case 2: return lan("VL00903", "二月")
        case 3: return lan("VL00904", "三月")
        case 4: return lan("VL00905", "四月")
        case 5: return lan("VL00906", "五月")
        case 6: return lan("VL00907", "六月")
        case 7: return lan("VL00908", "七月")
        case 8: return lan("VL00909", "八月")
        case 9: return lan("VL00910", "九月")
        case 10: return lan("VL00911", "十月")
        case 11: return lan("VL00912", "十一月")
        case 12: return lan("VL00913", "十二月")
        default: return ""
        }
    }
    function getByDayStr(byday) {
        var names = []
        if (byday) {
            for (var i = 0; i < byday.length && i < 7; ++i) {
                if (byday[i])
                    names.push(getWeekdayStr(i))
            }
        }
        // Chinese joins with a bare comma, English reads with a space after it.
        return names.join(O_VlLan.curLanIndex === 1 ? "," : ", ")
    }
    function getDailyStr(rule) {
        if (rule.interval > 1)
            return fill(lan("VL00883", "每{n}天"), { "n": rule.interval })
        return lan("VL00869", "每天")
    }
    function getWeeklyStr(rule) {
        var days = getByDayStr(rule.byday)
        if (rule.interval > 1)
            return fill(lan("VL00885", "每{n}周的{m}"), { "n": rule.interval, "m": days })
        return fill(lan("VL00884", "每个星期{n}"), { "n": days })
    }
    function getMonthlyStr(rule, dateTime) {
        if (rule.monthRepeatType === 0) {
            var day = rule.bymonthday > 0 ? rule.bymonthday : dayOf(dateTime)
            if (rule.interval > 1)
                return fill(lan("VL00888", "每{n}个月的第{m}天"), { "n": rule.interval, "m": day })
            return fill(lan("VL00886", "每月第{m}天"), { "m": day })
        }
        var v = { "n": rule.interval, "m1": getWeekNoStr(rule.monthWeekNo), "m2": getWeekdayStr(rule.monthWeekday) }
        if (rule.interval > 1)
            return fill(lan("VL00889", "每{n}个月的{m1}{m2}"), v)
        return fill(lan("VL00887", "每月{m1}{m2}"), v)
    }
    function getYearlyStr(rule, dateTime) {
        var month = rule.bymonth > 0 ? rule.bymonth : monthOf(dateTime)
        var day = rule.bymonthday > 0 ? rule.bymonthday : dayOf(dateTime)
        var v = { "n": rule.interval, "m1": getMonthStr(month), "m2": day }
        if (rule.interval > 1)
            return fill(lan("VL00891", "每{n}年的{m1}{m2}日"), v)
        return fill(lan("VL00890", "每年{m1}{m2}日"), v)
    }
    // The rule's own fields win; the meeting's date fills a missing day or month.
    function dayOf(dateTime) {
        var d = new Date(dateTime)
        return isNaN(d.getTime()) ? "" : d.getDate()
    }
    function monthOf(dateTime) {
        var d = new Date(dateTime)
        return isNaN(d.getTime()) ? 0 : d.getMonth() + 1
    }
    function returnRecRoluStr(rule, dateTime) {
        if (!rule)
            return ""
        switch (rule.freq) {
        case MeetingRepeatInfo.DAILY: return getDailyStr(rule)
        case MeetingRepeatInfo.WEEKLY: return getWeeklyStr(rule)
        case MeetingRepeatInfo.MONTHLY: return getMonthlyStr(rule, dateTime)
        case MeetingRepeatInfo.YEARLY: return getYearlyStr(rule, dateTime)
        default: return ""
        }
    }
}
