// Recurrence page: every n months, on the same day or the same weekday of the
// same week of the month.
import QtQuick 2.15
import Globle 1.0
import VlImpl 1.0

Column {
    id: root

    property var rule: null
    property var startDate: new Date()
    property bool recurs: false
    readonly property int pageFreq: MeetingRepeatInfo.MONTHLY
    property alias interval: interval
    property alias sameDay: sameDay
    property alias sameWeekday: sameWeekday

    spacing: 8
    Component.onCompleted: root.rule.freq = root.pageFreq

    RecurringSettingInterval {
        id: interval
        rule: root.rule
        singular: O_VlLan.lanValue(O_VlLan.curLanIndex, "VL00879", "month")
        plural: O_VlLan.lanValue(O_VlLan.curLanIndex, "VL00880", "months")
    }
    Text {
        text: O_VlLan.lanValue(O_VlLan.curLanIndex, "ddfdf", "Repeat by:")
        textFormat: Text.PlainText
        font.family: GlobalStyle.gFontFamily
        font.pointSize: TF.pi2Po(14)
        color: "#333333"
    }
    FormRadioButton {
        id: sameDay
        objectName: "monthSameDay"
        text: O_VlLan.lanValue(O_VlLan.curLanIndex, "VL00873", "每月同一天")
        checked: root.rule ? root.rule.monthRepeatType === 0 : true
        onClicked: root.rule.monthRepeatType = 0
    }
    FormRadioButton {
        id: sameWeekday
        objectName: "monthSameWeekday"
        text: O_VlLan.lanValue(O_VlLan.curLanIndex, "VL00874", "每月同星期")
        checked: root.rule ? root.rule.monthRepeatType !== 0 : false
        onClicked: root.rule.monthRepeatType = 1
    }
}
