// The home window's meeting side: upcoming, past and recurring meetings in
// tabs. Each page is made on its first visit and kept; a tab ignores clicks
// for a moment after each taken one, so that quick repeats do not reload.
import QtQuick 2.15
import QtQuick.Controls 2.15
import Controls 1.0
import Globle 1.0

Item {
    id: root

    property string pageKey: "VlMainMeetingList"
    property int clickGuardMs: 3000
    property var pageUrls: [
        "qrc:/VlQml/VlQml/ScheduleMeeting/ScheduleMeeting/MeetingListSchedule.qml",
        "qrc:/VlQml/VlQml/HistoricalMeeting/HistoricalMeeting/MeetingListHistorical.qml",
        "qrc:/VlQml/VlQml/RecurringMeeting/RecurringMeeting/RecurringMeetingList.qml"
    ]
    property int currentIndex: -1
    property var pages: [null, null, null]
    readonly property var guards: [guard0, guard1, guard2]
    property alias tabBar: tabBar

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }
    function beforSwitchExit() { return true }
    function afterSwitchEnter() { root.showTab(root.currentIndex < 0 ? 0 : root.currentIndex) }

    // A click on a tab: false when its guard is still running.
    function tabClicked(index) {
        var guard = root.guards[index]
        if (guard.running)
            return false
        guard.start()
        root.showTab(index)
        return true
    }

    function pageAt(index) {
        if (root.pages[index])
            return root.pages[index]
        var com = Qt.createComponent(root.pageUrls[index])
        if (com.status !== Component.Ready) {
            console.warn("VlMainMeetingList: no page", root.pageUrls[index], com.errorString())
            return null
        }
        var page = com.createObject(stack, { "width": stack.width, "height": stack.height })
        if (page) {
            page.anchors.fill = stack
            var list = root.pages.slice()
            list[index] = page
            root.pages = list
        }
        return page
    }

    function showTab(index) {
        root.currentIndex = index
        var page = root.pageAt(index)
        for (var i = 0; i < root.pages.length; ++i) {
            if (root.pages[i])
                root.pages[i].visible = i === index
        }
        if (page && typeof page.afterSwitchEnter === "function")
            page.afterSwitchEnter()
    }

    Timer { id: guard0; interval: root.clickGuardMs; repeat: false }
    Timer { id: guard1; interval: root.clickGuardMs; repeat: false }
    Timer { id: guard2; interval: root.clickGuardMs; repeat: false }

    VlTab {
        id: tabBar
        x: 20
        y: 12
        separatorVisible: true
        curSelectItem: root.currentIndex >= 0 ? tabRepeater.itemAt(root.currentIndex) : null
        Repeater {
            id: tabRepeater
            model: [
                { "key": "VL00823", "text": "即将开始" },
                { "key": "VL10603", "text": "历史会议" },
                { "key": "VL00850", "text": "定期会议" }
            ]
            delegate: AbstractButton {
                objectName: "meetingTab" + index
                implicitWidth: label.implicitWidth
                implicitHeight: 28
                contentItem: Text {
                    id: label
                    text: root.lan(modelData.key, modelData.text)
                    textFormat: Text.PlainText
                    verticalAlignment: Text.AlignVCenter
                    font.family: GlobalStyle.gFontFamily
                    font.pixelSize: 14
                    color: root.currentIndex === index ? "#00aeff" : "#333333"
                }
                onClicked: root.tabClicked(index)
            }
        }
    }

    Item {
        id: stack
        anchors.top: tabBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.topMargin: 8
    }
}
