// The local calendar window's content: writes the meeting as a calendar file
// and hands it to the desktop; a busy overlay while it works, a toast when
// it fails, then the window closes.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import VlImpl 1.0
import Globle 1.0

Item {
    id: root
    objectName: "VlLocalCalendarContainer"

    property var window: null
    property alias impl: calendar

    function start() { calendar.syncCalendar(15, O_LocalCalendarWinMgr.meetingInfo()) }

    LocalCalendarImpl {
        id: calendar
        onSigSyncFinished: {
            overlay.visible = false
            var win = root.Window.window
            if (msg !== "" && win)
                VlToastMgr.showToast(win, false, msg, 3000)
            // Closed once this signal has returned: the close drops this
            // content, which must not go while its own handler runs.
            if (root.window)
                Qt.callLater(root.window.preClose)
        }
    }
    Rectangle {
        anchors.fill: parent
        color: "white"
    }
    Rectangle {
        id: overlay
        objectName: "busyOverlay"
        anchors.fill: parent
        opacity: 0.6
        color: calendar.contentLoading ? "silver" : "transparent"
        BusyIndicator {
            anchors.centerIn: parent
            running: calendar.contentLoading
        }
        MouseArea {
            anchors.fill: parent
            enabled: calendar.contentLoading
            acceptedButtons: Qt.AllButtons
        }
    }
    Component.onDestruction: O_WebMgr.deleteAllCookies()
}
