import QtQuick 2.15
import QtQuick.Controls 1.4 as C1
import QtQuick.Controls 2.15
import Styles 1.0 as Styles

// A calendar in a pop-up.
Popup {
    id: root
    property string localLan: "zh_CN"
    property alias selectedDate: calendar.selectedDate
    property alias minimumDate: calendar.minimumDate
    property alias maximumDate: calendar.maximumDate
    signal dateClicked(date date)
    padding: 0
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    contentItem: C1.Calendar {
        id: calendar
        locale: Qt.locale(root.localLan)
        style: Styles.VlCalendarStyle {}
        onClicked: root.dateClicked(date)
    }
    function show(parentItem, x, y, width, height) {
        root.parent = parentItem
        root.x = x
        root.y = y
        root.width = width
        root.height = height
        root.open()
    }
    function hide() {
        root.close()
    }
}
