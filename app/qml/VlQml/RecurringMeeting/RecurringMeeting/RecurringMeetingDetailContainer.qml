// The body of the recurring-meeting detail window: the meeting's number,
// host and rule, and its occurrences through the past-meeting view-model:
// the list on the left, the chosen one with its attendees, invitees and chat
// on the right. Reloads on show, on a new meeting number and when the manager
// asks; closes when the repetition of a listed occurrence was cancelled.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import Controls 1.0
import Globle 1.0
import Styles 1.0 as Styles
import VlImpl 1.0
import "../../HistoricalMeeting/HistoricalMeeting"

VlContent {
    id: root

    property var window: null
    property var mgr: typeof O_RecurringMeetingDetailWinMgr !== "undefined" ? O_RecurringMeetingDetailWinMgr : null
    property var status: typeof O_vlMeetingStatus !== "undefined" ? O_vlMeetingStatus : null
    readonly property var occurrences: detailImpl.meetingInfoImpl()
    readonly property var content: root.occurrences ? root.occurrences.historicalMeetingContent() : null
    readonly property var info: root.content ? root.content.meetingInfo : null
    property int tabIndex: 0
    property alias detailImpl: detailImpl
    property alias loader: loader

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }
    function reload() {
        if (!root.mgr)
            return
        detailImpl.loading = true
        loader.load(root.mgr.roomId)
        if (root.window) {
            if (root.window.visibility === Window.Minimized)
                root.window.showNormal()
            root.window.raise()
        }
    }
    function seconds(date) { return date && !isNaN(date.getTime()) ? Math.floor(date.getTime() / 1000) : 0 }
    // An occurrence not held yet has no real start: its planned one.
    function startSeconds(info) { return info ? (root.seconds(info.startTime) || root.seconds(info.hopeStartTime)) : 0 }
    function dateTimeText(secs) {
        return QmlJsFun.formatDate(secs, O_VlLan.curLanIndex) + " "
                + QmlJsFun.formatTime(secs, GlobalStyle.gTimeMode, O_VlLan.curLanIndex)
    }
    function durationText() {
        if (!root.info)
            return ""
        var start = root.seconds(root.info.startTime)
        var end = root.seconds(root.info.endTime)
        // Like the start row: an occurrence not held yet shows its planned length.
        if (!start) {
            start = root.seconds(root.info.hopeStartTime)
            end = root.seconds(root.info.hopeEndTime)
        }
        var minutes = Math.max(0, Math.floor((end - start) / 60))
        return Math.floor(minutes / 60) + " " + root.lan("VL00847", "小时") + "  " + (minutes % 60) + " "
                + root.lan("VL00848", "分钟")
    }
    function statusText(status) {
        if (status === 1)
            return root.lan("VL10590", "会议中。。。")
        return status < 1 ? root.lan("VL00823", "即将开始") : root.lan("VL10603", "历史会议")
    }
    function listModel() {
        return root.occurrences && typeof root.occurrences.meetingListModel === "function"
               ? root.occurrences.meetingListModel() : null
    }

    RecurringMeetingDetailImpl {
        id: detailImpl
        onSignLoadError: VlToastMgr.showToast(root, false, strError, 3000)
    }
    MeetingDetailImpl {
        id: loader
        onLoadSuccessed: {
            detailImpl.loading = false
            if (root.occurrences && typeof root.occurrences.loadEx === "function")
                root.occurrences.loadEx(loader.meetingInfo, root.mgr.roomNo, String(root.mgr.roomId))
        }
        onSignLoadError: {
            detailImpl.loading = false
            VlToastMgr.showToast(root, false, strError, 3000)
        }
    }

    Connections {
        target: root.occurrences
        ignoreUnknownSignals: true
        function onCurIndexChanged(index) { occurrenceList.currentIndex = index }
        function onSignLoadError(strError) { VlToastMgr.showToast(root, false, strError, 3000) }
    }
    Connections {
        target: root.mgr
        function onRoomNoChanged(str) { root.reload() }
        function onSignalRefresh(strRoomNo) { root.reload() }
        function onRoomIdChanged(rId) {
            if (!detailImpl.loading && root.occurrences && typeof root.occurrences.loadContent === "function")
                root.occurrences.loadContent(root.mgr.roomNo, String(rId))
        }
        function onSignalCancelRepeat(roomId) {
            var model = root.listModel()
            if (model && model.roomIdExist(roomId) && root.mgr)
                root.window ? root.window.preClose() : null
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: detailImpl.loading
        visible: detailImpl.loading
        z: 2
    }

    Column {
        id: head
        x: 30
        y: 20
        width: root.width - 60
        spacing: 8
        Text {
            objectName: "headNumber"
            text: root.lan("VL10077", "会议室号:") + " " + (root.mgr ? root.mgr.roomNo : "")
            textFormat: Text.PlainText
            font.family: GlobalStyle.gFontFamily
            font.pixelSize: 13
            color: "#333333"
        }
        Text {
            objectName: "headHost"
            text: root.lan("VL10061", "主席:") + " " + (root.mgr ? root.mgr.chairman : "")
            textFormat: Text.PlainText
            font.family: GlobalStyle.gFontFamily
            font.pixelSize: 13
            color: "#333333"
        }
        Text {
            objectName: "headRule"
            width: parent.width
            text: root.lan("VL00851", "循环:") + " "
                  + (loader.meetingInfo && loader.meetingInfo.isRepeat
                     ? TF.returnRecRoluStr(loader.meetingInfo.repeatRule, loader.meetingInfo.hopeStartTime) : "")
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: GlobalStyle.gFontFamily
            font.pixelSize: 13
            color: "#333333"
        }
        Row {
            spacing: 12
            height: 30
            visible: loader.meetingInfo && loader.meetingInfo.meetingStatus < 1
            VlButton {
                objectName: "recurringStart"
                width: 100
                height: 30
                enabled: !(root.status && root.status.isInMeeting)
                text: root.lan("VL10599", "开始")
                style: Styles.VlConfirmButtonStyle {}
                onClicked: detailImpl.start(loader.meetingInfo.num)
            }
            VlCalendarMenuButton {
                objectName: "recurringCalendar"
                onLocalChosen: detailImpl.syncLocalCalendar(loader.meetingInfo)
                onOutlookChosen: detailImpl.syncOutlookCalendar(loader.meetingInfo)
                onGoogleChosen: detailImpl.syncGoogleCalendar(15, loader.meetingInfo)
            }
        }
    }

    ListView {
        id: occurrenceList
        objectName: "occurrenceList"
        anchors.top: head.bottom
        anchors.topMargin: 12
        anchors.bottom: parent.bottom
        width: 200
        clip: true
        model: root.listModel()
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        onAtYEndChanged: {
            if (atYEnd && contentHeight > height && root.occurrences && root.occurrences.loadMoreEnable())
                root.occurrences.loadMore()
        }
        delegate: Rectangle {
            width: occurrenceList.width
            height: 60
            color: ListView.isCurrentItem ? "#e6f5fd" : "transparent"
            Column {
                x: 12
                y: 10
                width: parent.width - 24
                spacing: 4
                Text {
                    width: parent.width
                    text: model.theme
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: GlobalStyle.gFontFamily
                    font.pixelSize: 13
                    color: "#333333"
                }
                Row {
                    spacing: 8
                    Text {
                        text: root.dateTimeText(Number(model.startTime) || Number(model.hopeStartTime))
                        textFormat: Text.PlainText
                        font.family: GlobalStyle.gFontFamily
                        font.pixelSize: 12
                        color: "#999999"
                    }
                    Text {
                        objectName: "occurrenceStatus"
                        text: root.statusText(model.meetingStatus)
                        textFormat: Text.PlainText
                        font.family: GlobalStyle.gFontFamily
                        font.pixelSize: 12
                        color: model.meetingStatus === 1 ? "#00a0e9" : "#999999"
                    }
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    if (root.occurrences && index !== root.occurrences.curIndex)
                        root.occurrences.loadContent(model.roomNum, String(model.roomId))
                }
            }
        }
    }

    Column {
        id: occurrence
        objectName: "occurrenceDetail"
        anchors.left: occurrenceList.right
        anchors.leftMargin: 16
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.top: occurrenceList.top
        spacing: 6
        Repeater {
            model: [
                root.lan("VL10081", "会议主题:") + (root.info ? root.info.title : ""),
                root.lan("VL00114", "开始：") + (root.info ? root.dateTimeText(root.startSeconds(root.info)) : ""),
                root.lan("VL00846", "会议时长：") + root.durationText(),
                root.lan("VL10612", "会议内容:") + (root.info ? root.info.desc : "")
            ]
            Text {
                objectName: "occurrenceRow" + index
                width: occurrence.width
                text: modelData
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: GlobalStyle.gFontFamily
                font.pixelSize: 12
                color: "#333333"
            }
        }
        Row {
            spacing: 16
            Repeater {
                model: [
                    root.lan("VL10606", "参会人(XX)").replace("XX", root.content ? root.content.attendeesCount : 0),
                    root.lan("VL10605", "邀请人(XX)").replace("XX", root.content ? root.content.inviterCount : 0),
                    root.lan("VL10607", "聊天记录")
                ]
                Text {
                    objectName: "occurrenceTab" + index
                    text: modelData
                    textFormat: Text.PlainText
                    font.family: GlobalStyle.gFontFamily
                    font.pixelSize: 13
                    color: root.tabIndex === index ? "#00a0e9" : "#666666"
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.tabIndex = index
                    }
                }
            }
        }
    }

    Item {
        anchors.left: occurrence.left
        anchors.right: occurrence.right
        anchors.top: occurrence.bottom
        anchors.topMargin: 8
        anchors.bottom: parent.bottom
        Page_HistorialAttendees {
            anchors.fill: parent
            visible: root.tabIndex === 0
            model: root.content ? root.content.attendeesModel() : null
            impl: root.occurrences
        }
        Page_HistorialInviter {
            anchors.fill: parent
            visible: root.tabIndex === 1
            model: root.content ? root.content.inviterModel() : null
            impl: root.occurrences
        }
        Page_HistorialMsg {
            anchors.fill: parent
            visible: root.tabIndex === 2
            model: root.content ? root.content.msgModel() : null
            impl: root.occurrences
        }
    }
}
