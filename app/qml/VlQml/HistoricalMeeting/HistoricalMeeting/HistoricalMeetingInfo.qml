// Content of the past-meeting window: the room's past meetings on the left,
// the chosen one with its attendees, invited users and chat on the right.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import Controls 1.0
import Globle 1.0
import VlImpl 1.0

VlContent {
    id: root

    property var window: null
    property var mgr: typeof O_HisMeetingMgr !== "undefined" ? O_HisMeetingMgr : null
    property alias impl: impl
    readonly property var content: impl.historicalMeetingContent()
    readonly property var info: root.content ? root.content.meetingInfo : null
    property int tabIndex: 0

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }
    function seconds(date) { return date && !isNaN(date.getTime()) ? Math.floor(date.getTime() / 1000) : 0 }
    // A meeting that was never held has no real start: its planned one.
    function startSeconds(info) { return info ? (root.seconds(info.startTime) || root.seconds(info.hopeStartTime)) : 0 }
    function durationText() {
        if (!root.info)
            return ""
        var minutes = Math.max(0, Math.floor((root.seconds(root.info.endTime) - root.seconds(root.info.startTime)) / 60))
        return Math.floor(minutes / 60) + " " + root.lan("VL00847", "小时") + "  " + (minutes % 60) + " "
                + root.lan("VL00848", "分钟")
    }
    function raise() {
        if (!root.window)
            return
        if (root.window.visibility === Window.Minimized)
            root.window.showNormal()
        root.window.raise()
        root.window.requestActivate()
    }
    function dateTimeText(secs) {
        return QmlJsFun.formatDate(secs, O_VlLan.curLanIndex) + " "
                + QmlJsFun.formatTime(secs, GlobalStyle.gTimeMode, O_VlLan.curLanIndex)
    }

    HistoricalMeetingInfoImpl {
        id: impl
        onCurIndexChanged: list.currentIndex = index
        onSignLoadError: VlToastMgr.showToast(root.window, false, strError, 3000)
        onSignalNoMeetingHisRecord: {
            if (root.window)
                root.window.preClose()
        }
    }

    Connections {
        target: root.window
        ignoreUnknownSignals: true
        function onSignalRealShow() { impl.load(root.mgr.roomNo, String(root.mgr.roomId)) }
    }
    Connections {
        target: root.mgr
        ignoreUnknownSignals: true
        function onRoomNoChanged() {
            impl.load(root.mgr.roomNo, String(root.mgr.roomId))
            root.raise()
        }
        function onSignalRefresh(strRoomNo) {
            impl.load(strRoomNo, impl.realLoadRoomId)
            root.raise()
        }
        function onRoomIdChanged() {
            if (!impl.loading)
                impl.loadContent(root.mgr.roomNo, String(root.mgr.roomId))
            root.raise()
        }
    }

    Text {
        id: header
        objectName: "historyHeader"
        x: 20
        width: parent.width - 40
        height: 42
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: "#00a0e9"
        font.family: GlobalStyle.gFontFamily
        font.pixelSize: 14
        text: root.lan("VL10077", "会议室号:") + (root.mgr ? root.mgr.roomNo : "") + "  " + root.lan("VL10061", "主席:")
              + (root.mgr ? root.mgr.chairman : "")
    }

    ListView {
        id: list
        objectName: "historyList"
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: 200
        clip: true
        model: impl.meetingListModel()
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        onAtYEndChanged: {
            if (atYEnd && contentHeight > height && impl.loadMoreEnable())
                impl.loadMore()
        }
        delegate: Rectangle {
            width: list.width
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
                Text {
                    text: root.dateTimeText(Number(model.startTime) || Number(model.hopeStartTime))
                    textFormat: Text.PlainText
                    font.family: GlobalStyle.gFontFamily
                    font.pixelSize: 12
                    color: "#999999"
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    if (index !== impl.curIndex)
                        impl.loadContent(model.roomNum, String(model.roomId))
                }
            }
        }
    }

    Column {
        id: detail
        objectName: "historyDetail"
        anchors.left: list.right
        anchors.leftMargin: 16
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.top: header.bottom
        spacing: 6
        Repeater {
            model: [
                root.lan("VL10081", "会议主题:") + (root.info ? root.info.title : ""),
                root.lan("VL00114", "开始：") + (root.info ? root.dateTimeText(root.startSeconds(root.info)) : ""),
                root.lan("VL00846", "会议时长：") + root.durationText(),
                root.lan("VL10612", "会议内容:") + (root.info ? root.info.desc : "")
            ]
            Text {
                width: detail.width
                text: modelData
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: GlobalStyle.gFontFamily
                font.pixelSize: 12
                color: "#333333"
            }
        }
        Row {
            id: tabs
            spacing: 16
            Repeater {
                model: [
                    root.lan("VL10606", "参会人(XX)").replace("XX", root.content ? root.content.attendeesCount : 0),
                    root.lan("VL10605", "邀请人(XX)").replace("XX", root.content ? root.content.inviterCount : 0),
                    root.lan("VL10607", "聊天记录")
                ]
                Text {
                    objectName: "historyTab" + index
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
        anchors.left: detail.left
        anchors.right: detail.right
        anchors.top: detail.bottom
        anchors.topMargin: 8
        anchors.bottom: parent.bottom
        Page_HistorialAttendees {
            anchors.fill: parent
            visible: root.tabIndex === 0
            model: root.content ? root.content.attendeesModel() : null
            impl: impl
        }
        Page_HistorialInviter {
            anchors.fill: parent
            visible: root.tabIndex === 1
            model: root.content ? root.content.inviterModel() : null
            impl: impl
        }
        Page_HistorialMsg {
            anchors.fill: parent
            visible: root.tabIndex === 2
            model: root.content ? root.content.msgModel() : null
            impl: impl
        }
    }

    // Takes every click while loading.
    Rectangle {
        objectName: "historyBusy"
        anchors.fill: parent
        visible: impl.loading
        color: "#80808080"
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onWheel: wheel.accepted = true
        }
        BusyIndicator {
            anchors.centerIn: parent
            running: parent.visible
        }
    }
}
