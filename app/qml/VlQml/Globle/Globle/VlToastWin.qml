import QtQuick 2.15
import QtQuick.Window 2.15

// A toast window: visible while it holds an item, one item at a time.
Window {
    id: root
    width: 280
    height: 60
    color: (typeof O_vlTranslucent === "undefined" || O_vlTranslucent) ? "transparent" : "#333333"
    flags: Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.WindowDoesNotAcceptFocus
    visible: item !== null
    property bool screenToast: false
    property string tips: ""
    property int continued: 3000
    property var item: null

    signal itemEnded()

    Component {
        id: itemCom
        Rectangle {
            id: toastItem
            anchors.fill: parent
            radius: 10
            color: "#333333"
            opacity: 0
            property int shownMs: Math.max(root.continued, 1000) - 1000
            Text {
                anchors.fill: parent
                anchors.margins: 6
                text: root.tips
                color: "#cccccc"
                font.pixelSize: 14
                textFormat: Text.PlainText
                // Whole words; a word longer than a line breaks anywhere.
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            SequentialAnimation {
                id: life
                running: true
                NumberAnimation { target: toastItem; property: "opacity"; to: 0.9; duration: 500 }
                PauseAnimation { duration: toastItem.shownMs }
                NumberAnimation { target: toastItem; property: "opacity"; to: 0; duration: 500 }
                onFinished: root.endItem()
            }
            function restart() {
                life.restart()
            }
        }
    }

    // Shows the text for `ms` milliseconds; a toast already on screen starts over.
    function showTips(text, ms) {
        tips = text
        continued = ms
        if (item) {
            item.restart()
        } else {
            item = itemCom.createObject(root.contentItem)
        }
    }
    function endItem() {
        if (item) {
            item.destroy()
            item = null
        }
        itemEnded()
    }
}
