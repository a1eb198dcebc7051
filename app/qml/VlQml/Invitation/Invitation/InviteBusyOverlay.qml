// A semi-transparent layer with a busy indicator that keeps the mouse from
// what lies under it while it is shown.
import QtQuick 2.15
import QtQuick.Controls 1.4 as C1
import Styles 1.0 as Styles

Rectangle {
    id: busy
    anchors.fill: parent
    color: "silver"
    opacity: 0.6
    C1.BusyIndicator {
        anchors.centerIn: parent
        running: busy.visible
        style: Styles.VlBusyIndicatorStyle {}
    }
    MouseArea {
        anchors.fill: parent
        enabled: busy.visible
        hoverEnabled: busy.visible
        acceptedButtons: Qt.AllButtons
        onWheel: function(wheel) { wheel.accepted = true }
    }
}
