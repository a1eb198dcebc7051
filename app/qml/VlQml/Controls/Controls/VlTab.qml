import QtQuick 2.15

// A row of tab items with an indicator under the selected one.
Item {
    id: root
    default property alias tabItems: row.data
    property var curSelectItem: null
    property bool separatorVisible: false
    property alias spacing: row.spacing
    implicitHeight: row.implicitHeight + 2
    implicitWidth: row.implicitWidth
    Row {
        id: row
        spacing: 26
    }
    Rectangle {
        id: indicator
        objectName: "indicator"
        visible: root.curSelectItem !== null
        height: 2
        color: "#00aeff"
        y: row.height
        x: root.curSelectItem ? root.curSelectItem.x : 0
        width: root.curSelectItem ? root.curSelectItem.width : 0
    }
    Rectangle {
        visible: root.separatorVisible
        anchors.left: parent.left
        anchors.right: parent.right
        y: row.height + 2
        height: 1
        color: "#ebebeb"
    }
}
