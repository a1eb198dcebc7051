// One meeting of the past list: title, time and host, with a right-button
// menu to open its history, start it again (host only) or remove it.
import QtQuick 2.15
import QtQuick.Controls 2.15
import Controls 1.0
import Globle 1.0

Rectangle {
    id: root

    property var roomId: 0
    property string roomNum
    property string theme
    property string host
    property bool isHostMeeting: false
    property int meetingStatus: 0
    property var hopeStartTime: 0
    property var startTime: 0
    property var impl: null
    property var status: typeof O_vlMeetingStatus !== "undefined" ? O_vlMeetingStatus : null
    readonly property bool inMeeting: root.status ? root.status.isInMeeting : false

    property alias menu: menu
    property alias menuDetails: menu.details
    property alias menuRestart: menu.restart
    property alias menuRemove: menu.remove

    function call(method, a, b) {
        if (root.impl && typeof root.impl[method] === "function")
            root.impl[method](a, b)
    }

    height: 76
    color: mouse.containsMouse ? "#f5f9fc" : "transparent"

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
            // A meeting that was never held shows its planned time.
            text: QmlJsFun.formatTime(root.meetingStatus === 3 ? Number(root.hopeStartTime) : Number(root.startTime),
                                      GlobalStyle.gTimeMode, O_VlLan.curLanIndex)
            textFormat: Text.PlainText
            font.family: GlobalStyle.gFontFamily
            font.pixelSize: 12
            color: "#666666"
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
    }

    MeetingListHistoricalMenu {
        id: menu
        roomId: root.roomId
        roomNum: root.roomNum
        isHostMeeting: root.isHostMeeting
        impl: root.impl
        status: root.status
    }
}
