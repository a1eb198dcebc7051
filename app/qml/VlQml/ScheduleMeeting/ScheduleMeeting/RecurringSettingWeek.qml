// Recurrence page: every n weeks on chosen weekdays. At least one day stays
// chosen: the last checked box cannot be cleared.
import QtQuick 2.15
import Globle 1.0
import VlImpl 1.0

Column {
    id: root

    property var rule: null
    property var startDate: new Date()
    property bool recurs: false
    readonly property int pageFreq: MeetingRepeatInfo.WEEKLY
    property alias interval: interval
    property alias dayBoxes: dayBoxes

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }
    function days() {
        var out = []
        for (var i = 0; i < 7; ++i)
            out.push(root.rule && root.rule.byday.length > i ? root.rule.byday[i] === true : false)
        return out
    }
    function dayCount() {
        return root.days().filter(function (d) { return d }).length
    }
    // Sets one weekday; false when it would clear the last chosen day.
    function setDay(day, on) {
        var list = root.days()
        if (!on && list[day] && root.dayCount() === 1)
            return false
        list[day] = on
        root.rule.byday = list
        return true
    }

    spacing: 8
    Component.onCompleted: {
        root.rule.freq = root.pageFreq
        if (!root.recurs && root.dayCount() === 0) {
            var start = new Date(root.startDate)
            if (!isNaN(start.getTime()))
                root.setDay(start.getDay(), true)
        }
    }

    RecurringSettingInterval {
        id: interval
        rule: root.rule
        singular: root.lan("VL00877", "week")
        plural: root.lan("VL00878", "weeks")
    }
    Text {
        text: root.lan("ddfdf", "Repeat on:")
        textFormat: Text.PlainText
        font.family: GlobalStyle.gFontFamily
        font.pointSize: TF.pi2Po(14)
        color: "#333333"
    }
    // Four days a row, so that Saturday stays inside the window.
    Grid {
        id: dayGrid
        width: parent.width
        columns: 4
        columnSpacing: 8
        rowSpacing: 2
        Repeater {
            id: dayBoxes
            model: [
                { "key": "VL01033", "text": "星期日" },
                { "key": "VL01027", "text": "星期一" },
                { "key": "VL01028", "text": "星期二" },
                { "key": "VL01029", "text": "星期三" },
                { "key": "VL01030", "text": "星期四" },
                { "key": "VL01031", "text": "星期五" },
                { "key": "VL01032", "text": "星期六" }
            ]
            delegate: FormCheckBox {
                objectName: "weekDay" + index
                font.pointSize: TF.pi2Po(13)
                text: root.lan(modelData.key, modelData.text)
                checked: root.days()[index]
                onToggled: {
                    root.setDay(index, checked)
                    // The rule decides: a refused clear shows the box checked again.
                    checked = Qt.binding(function () { return root.days()[index] })
                }
            }
        }
    }
}
