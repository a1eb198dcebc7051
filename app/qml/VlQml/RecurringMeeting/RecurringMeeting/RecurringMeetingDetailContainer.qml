// The body of the recurring-meeting detail window: the meeting's number,
// host and rule, and its occurrences through the past-meeting view-model.
// Reloads on show, on a new meeting number and when the manager asks; closes
// when the repetition of a listed occurrence was cancelled.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import Controls 1.0
import Globle 1.0
import Styles 1.0 as Styles
import VlImpl 1.0

VlContent {
    id: root

    property var window: null
    property var mgr: typeof O_RecurringMeetingDetailWinMgr !== "undefined" ? O_RecurringMeetingDetailWinMgr : null
    property var status: typeof O_vlMeetingStatus !== "undefined" ? O_vlMeetingStatus : null
    readonly property var occurrences: detailImpl.meetingInfoImpl()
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
}
