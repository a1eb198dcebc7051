// The body of the scheduled-meeting detail window: the meeting's rows, its
// actions and its invited users; reloads whenever the manager names the room
// again.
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
    property var mgr: typeof O_ScheduleMeetingDetailMgr !== "undefined" ? O_ScheduleMeetingDetailMgr : null
    property var status: typeof O_vlMeetingStatus !== "undefined" ? O_vlMeetingStatus : null
    readonly property var info: impl.meetingInfo
    readonly property bool running: root.info.meetingStatus === 1
    readonly property bool inMeeting: root.status ? root.status.isInMeeting : false
    property alias impl: impl

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }
    function reload() {
        if (root.mgr)
            impl.load(root.mgr.roomId)
    }
    function seconds(dateTime) {
        var d = new Date(dateTime)
        return isNaN(d.getTime()) ? 0 : Math.floor(d.getTime() / 1000)
    }
    function startText() {
        var s = root.seconds(root.running ? root.info.startTime : root.info.hopeStartTime)
        var text = s > 0 ? QmlJsFun.formatDate(s, O_VlLan.curLanIndex) + " "
                           + QmlJsFun.formatTime(s, GlobalStyle.gTimeMode, O_VlLan.curLanIndex) : ""
        if (!root.running)
            return text
        return (text.length > 0 ? text + " " : "") + root.lan("VL10590", "会议中…")
    }
    function lengthText() {
        if (root.running)
            return "--  --"
        var minutes = Math.max(0, Math.round((root.seconds(root.info.hopeEndTime)
                                              - root.seconds(root.info.hopeStartTime)) / 60))
        var hours = Math.floor(minutes / 60)
        // "1小时30分钟" in Chinese, "1 h 30 min" in English; no "0 min" after whole hours.
        var gap = O_VlLan.curLanIndex === 1 ? "" : " "
        var parts = []
        if (hours > 0)
            parts.push(hours + gap + root.lan("VL00847", "小时"))
        if (minutes % 60 > 0 || hours === 0)
            parts.push((minutes % 60) + gap + root.lan("VL00848", "分钟"))
        return parts.join(gap)
    }

    ScheduleMeetingDetailImpl {
        id: impl
        onSignLoadError: VlToastMgr.showToast(root, false, strError, 3000)
    }

    Connections {
        target: root.mgr
        function onRoomIdChanged(roomId) {
            root.reload()
            if (root.window) {
                if (root.window.visibility === Window.Minimized)
                    root.window.showNormal()
                root.window.raise()
            }
        }
    }

    BusyIndicator {
        objectName: "detailBusy"
        anchors.centerIn: parent
        running: impl.loading
        visible: impl.loading
        z: 2
    }

    Column {
        id: rows
        x: 30
        y: 20
        width: root.width - 60
        spacing: 10

        Repeater {
            model: [
                { "name": "rowTitle", "label": root.lan("VL10081", "会议主题:"), "value": root.info.title },
                { "name": "rowStart", "label": root.lan("VL00114", "开始："), "value": root.startText() },
                { "name": "rowLength", "label": root.lan("VL00846", "会议时长："), "value": root.lengthText() },
                { "name": "rowNumber", "label": root.lan("VL10077", "会议室号:"),
                  "value": impl.groupedNumber(root.info.num) },
                { "name": "rowHost", "label": root.lan("VL10061", "主席:"), "value": root.info.host },
                { "name": "rowDesc", "label": root.lan("VL10612", "会议内容:"), "value": root.info.desc }
            ]
            delegate: Row {
                objectName: modelData.name
                spacing: 8
                Text {
                    width: 90
                    text: modelData.label
                    textFormat: Text.PlainText
                    font.family: GlobalStyle.gFontFamily
                    font.pixelSize: 13
                    color: "#999999"
                }
                Text {
                    objectName: modelData.name + "Value"
                    width: rows.width - 98
                    text: modelData.value
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    font.family: GlobalStyle.gFontFamily
                    font.pixelSize: 13
                    color: "#333333"
                }
            }
        }

        Row {
            spacing: 12
            height: 30
            VlButton {
                objectName: "detailStart"
                width: 100
                height: 30
                visible: root.info.isHostMeeting && !root.running
                enabled: !root.inMeeting
                text: root.lan("VL10599", "开始")
                style: Styles.VlConfirmButtonStyle {}
                onClicked: impl.start(root.info.num)
            }
            VlButton {
                objectName: "detailEdit"
                width: 100
                height: 30
                visible: root.info.isHostMeeting
                text: root.lan("VL10392", "编辑")
                onClicked: impl.edit(root.info.roomId)
            }
            VlButton {
                objectName: "detailJoin"
                width: 100
                height: 30
                visible: !root.info.isHostMeeting && root.running
                enabled: !root.inMeeting
                text: root.lan("VL10592", "加入")
                style: Styles.VlConfirmButtonStyle {}
                onClicked: impl.join(root.info.num)
            }
            VlCalendarMenuButton {
                objectName: "detailCalendar"
                onLocalChosen: impl.syncLocalCalendar()
                onOutlookChosen: impl.syncOutlookCalendar()
                onGoogleChosen: impl.syncGoogleCalendar(15)
            }
        }

        Row {
            spacing: 12
            height: 30
            Text {
                objectName: "inviterHeading"
                anchors.verticalCenter: parent.verticalCenter
                text: root.lan("VL10605", "邀请人(XX)").replace("XX", impl.inviterCount)
                textFormat: Text.PlainText
                font.family: GlobalStyle.gFontFamily
                font.pixelSize: 13
                color: "#333333"
            }
            VlButton {
                objectName: "detailInvite"
                width: 80
                height: 26
                anchors.verticalCenter: parent.verticalCenter
                text: root.lan("VL10489", "邀请")
                onClicked: impl.invite(root.info.roomId)
            }
        }
    }

    ListView {
        id: inviters
        objectName: "inviterList"
        anchors.top: rows.bottom
        anchors.topMargin: 8
        anchors.bottom: parent.bottom
        x: 30
        width: root.width - 60
        clip: true
        model: impl.inviterModel()
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        delegate: Row {
            spacing: 12
            height: 28
            Text {
                width: 160
                text: model.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: GlobalStyle.gFontFamily
                font.pixelSize: 12
                color: "#333333"
            }
            Text {
                text: model.email
                textFormat: Text.PlainText
                font.family: GlobalStyle.gFontFamily
                font.pixelSize: 12
                color: "#999999"
            }
        }
        onAtYEndChanged: {
            if (inviters.atYEnd && inviters.count > 0)
                impl.loadInviterMore()
        }
    }
}
