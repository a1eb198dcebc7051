// Recurrence page: every n days.
import QtQuick 2.15
import VlImpl 1.0

Column {
    id: root

    property var rule: null
    property var startDate: new Date()
    property bool recurs: false
    readonly property int pageFreq: MeetingRepeatInfo.DAILY
    property alias interval: interval

    spacing: 8
    Component.onCompleted: root.rule.freq = root.pageFreq

    RecurringSettingInterval {
        id: interval
        rule: root.rule
        singular: O_VlLan.lanValue(O_VlLan.curLanIndex, "VL00875", "天")
        plural: O_VlLan.lanValue(O_VlLan.curLanIndex, "VL00876", "天")
    }
}
