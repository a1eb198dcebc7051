// Recurrence page: every n years; month and day come from the start date.
import QtQuick 2.15
import VlImpl 1.0

Column {
    id: root

    property var rule: null
    property var startDate: new Date()
    property bool recurs: false
    readonly property int pageFreq: MeetingRepeatInfo.YEARLY
    property alias interval: interval

    spacing: 8
    Component.onCompleted: root.rule.freq = root.pageFreq

    RecurringSettingInterval {
        id: interval
        rule: root.rule
        singular: O_VlLan.lanValue(O_VlLan.curLanIndex, "VL00881", "year")
        plural: O_VlLan.lanValue(O_VlLan.curLanIndex, "VL00882", "years")
    }
}
