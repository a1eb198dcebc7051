import QtQuick 2.15

// A horizontal dashed line: dashes 4 long, gaps 2.
Item {
    id: root
    property color dottedColor: "#c2c2c2"
    implicitHeight: 1
    clip: true
    Row {
        spacing: 2
        Repeater {
            model: Math.ceil(root.width / 6)
            Rectangle {
                width: 4
                height: root.height
                color: root.dottedColor
            }
        }
    }
}
