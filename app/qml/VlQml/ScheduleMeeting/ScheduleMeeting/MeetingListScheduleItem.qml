// One meeting of the upcoming list: title, time, description and host, a
// right-button menu and an action line to join or start it.
import QtQuick 2.15
import QtQuick.Controls 2.15
import Controls 1.0
import Globle 1.0
import "MeetingListFun.js" as ListFun

Rectangle {
    id: root

    property var roomId: 0
    property string roomNum
    property string theme
    property string desc
    property string host
    property bool isHostMeeting: false
    property int meetingStatus: 0
    property var hopeStartTime: 0
    property var hopeEndTime: 0
    property var startTime: 0
    property var impl: null
    property var status: typeof O_vlMeetingStatus !== "undefined" ? O_vlMeetingStatus : null
    // Injectable clock, milliseconds since the epoch.
    property var clock: function () { return Date.now() }

    readonly property bool inMeeting: root.status ? root.status.isInMeeting : false
    // Re-read by refreshActionLine; time passing changes nothing else.
    property var actionLine: ({ "join": false, "start": false })
    readonly property bool actionLineVisible: !root.inMeeting && (root.actionLine.join || root.actionLine.start)

    property alias menu: menu
    property alias menuDetails: menu.details
    property alias menuStart: menu.start
    property alias menuJoin: menu.join
    property alias menuInvite: menu.invite
    property alias menuEdit: menu.edit
    property alias menuCancel: menu.cancel
    property alias menuDecline: menu.decline
    property alias joinButton: joinButton
    property alias startButton: startButton
    property alias startLineTimer: startLineTimer

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }
    function call(method, arg) {
        if (root.impl && typeof root.impl[method] === "function")
            root.impl[method](arg)
    }
    function refreshActionLine() {
        var now = root.clock()
        root.actionLine = ListFun.actionLine(root.isHostMeeting, root.meetingStatus, root.inMeeting,
                                             Number(root.hopeStartTime), Number(root.hopeEndTime), now)
        var wait = ListFun.startLineInterval(root.meetingStatus, Number(root.hopeStartTime), now)
        startLineTimer.stop()
        if (wait > 0) {
            startLineTimer.interval = wait
            startLineTimer.start()
        }
    }

    // As tall as what it shows: the action line never reaches into the next row.
    height: content.y + content.height + 10
    color: mouse.containsMouse ? "#f5f9fc" : "transparent"

    Component.onCompleted: refreshActionLine()
    onMeetingStatusChanged: refreshActionLine()
    onHopeStartTimeChanged: refreshActionLine()
    onHopeEndTimeChanged: refreshActionLine()
    onIsHostMeetingChanged: refreshActionLine()
    onInMeetingChanged: refreshActionLine()

    Timer {
        id: startLineTimer
        repeat: false
        onTriggered: root.refreshActionLine()
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onDoubleClicked: {
            if (mouse.button === Qt.LeftButton)
                root.call("details", root.roomId)
        }
        onClicked: {
            if (mouse.button === Qt.RightButton)
                menu.userOpen(mouse.x, mouse.y)
        }
    }

    Column {
        id: content
        objectName: "itemContent"
        x: 20
        y: 10
        width: root.width - 40
        spacing: 4
        Text {
            objectName: "itemTheme"
            width: parent.width
            text: root.theme
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: GlobalStyle.gFontFamily
            font.pixelSize: 14
            color: "#333333"
        }
        Text {
            objectName: "itemTime"
            text: QmlJsFun.formatTime(root.meetingStatus === 1 ? Number(root.startTime) : Number(root.hopeStartTime),
                                      GlobalStyle.gTimeMode, O_VlLan.curLanIndex)
            textFormat: Text.PlainText
            font.family: GlobalStyle.gFontFamily
            font.pixelSize: 12
            color: "#666666"
        }
        Text {
            objectName: "itemDesc"
            width: parent.width
            visible: root.desc.length > 0
            text: root.desc
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: GlobalStyle.gFontFamily
            font.pixelSize: 12
            color: "#999999"
        }
        Text {
            objectName: "itemHost"
            width: parent.width
            text: root.host
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: GlobalStyle.gFontFamily
            font.pixelSize: 12
            color: "#999999"
        }
        Row {
            objectName: "itemActionLine"
            visible: root.actionLineVisible
            spacing: 12
            FormButton {
                id: joinButton
                objectName: "itemJoin"
                confirm: true
                implicitHeight: 24
                implicitWidth: 80
                visible: root.actionLine.join
                text: root.lan("VL10592", "加入")
                onClicked: root.call("join", root.roomNum)
            }
            FormButton {
                id: startButton
                objectName: "itemStart"
                confirm: true
                implicitHeight: 24
                implicitWidth: 80
                visible: root.actionLine.start
                text: root.lan("VL10599", "开始")
                onClicked: root.call("startMeeting", root.roomNum)
            }
        }
    }

    MeetingListScheduleMenu {
        id: menu
        roomId: root.roomId
        roomNum: root.roomNum
        isHostMeeting: root.isHostMeeting
        meetingStatus: root.meetingStatus
        impl: root.impl
        status: root.status
    }
}
