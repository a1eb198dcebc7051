// The panel under the search box: the recent searches while the key is
// empty, the results otherwise. It slides in while the search is open.
import QtQuick 2.15
import Globle 1.0

Item {
    id: root

    property bool open: false
    // The text of the box with white space removed at the start.
    property string text
    readonly property bool showResults: root.text !== ""
    property alias home: home
    property alias detail: detail

    signal historySelected(string text)

    clip: true
    visible: root.open || slide.running
    height: root.open ? implicitHeight : 0
    Behavior on height {
        NumberAnimation {
            id: slide
            duration: 200
        }
    }

    onShowResultsChanged: if (!root.showResults) home.enter()

    // The panel hides the page under it and keeps its clicks and wheel
    // turns from reaching that page.
    Rectangle {
        objectName: "searchBackground"
        anchors.fill: parent
        color: GlobalStyle.gBkColor
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onWheel: wheel.accepted = true
        }
    }

    VlSearchHome {
        id: home
        objectName: "searchHome"
        anchors.fill: parent
        visible: !root.showResults
        onHistorySelected: root.historySelected(text)
    }
    VlSearchDetail {
        id: detail
        objectName: "searchDetail"
        anchors.fill: parent
        visible: root.showResults
    }
}
