// The Bramble camera's framing rectangle over a still camera picture: a
// rectangle that drags inside the picture, the shade around it, and the zoom
// (kept, not shown).
import QtQuick 2.15
import QtQuick.Controls 1.4

Item {
    id: com
    property int mask_x: 0
    property int mask_y: 0
    property int mask_width: picture.width
    property int mask_height: picture.height
    property int mask_zoom: 0
    readonly property int pictureWidth: picture.width
    readonly property int pictureHeight: picture.height

    // Drags by (dx, dy), held inside the picture.
    function dragBy(dx, dy) {
        var nx = mask_x + dx
        if (nx > 0 && nx + mask_width < pictureWidth) {
            mask_x = nx
        } else {
            if (nx <= 0)
                mask_x = 0
            if (nx + mask_width >= pictureWidth)
                mask_x = pictureWidth - mask_width
        }
        var ny = mask_y + dy
        if (ny > 0 && ny + mask_height < pictureHeight) {
            mask_y = ny
        } else {
            if (ny <= 0)
                mask_y = 0
            if (ny + mask_height >= pictureHeight)
                mask_y = pictureHeight - mask_height
        }
    }
    function applyZoom(v) {
        if (v <= 0) {
            mask_x = 0
            mask_y = 0
            mask_width = pictureWidth
            mask_height = pictureHeight
            return
        }
        var h = pictureHeight - pictureHeight / 99 * v
        mask_height = Math.round(mask_y + h > pictureHeight ? pictureHeight - mask_y : h)
        var w = pictureWidth - pictureWidth / 99 * v
        mask_width = Math.round(mask_x + w > pictureWidth ? pictureWidth - mask_x : w)
    }

    Image {
        id: picture
        objectName: "r7Picture"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: parent.height - 37
        source: "qrc:/r7/image/skin/r7/r7VideoDemo.png"
        fillMode: Image.Stretch

        Rectangle { color: "black"; opacity: 0.4; x: 0; y: 0; width: com.mask_x; height: parent.height }
        Rectangle {
            color: "black"; opacity: 0.4
            x: com.mask_x + com.mask_width; y: 0
            width: Math.max(0, parent.width - x); height: parent.height
        }
        Rectangle { color: "black"; opacity: 0.4; x: com.mask_x; y: 0; width: com.mask_width; height: com.mask_y }
        Rectangle {
            color: "black"; opacity: 0.4
            x: com.mask_x; y: com.mask_y + com.mask_height
            width: com.mask_width; height: Math.max(0, parent.height - y)
        }
        Rectangle {
            id: mask
            objectName: "r7Mask"
            x: com.mask_x
            y: com.mask_y
            width: com.mask_width
            height: com.mask_height
            color: "transparent"
            border.color: "#00aeff"
            border.width: 1
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton
                cursorShape: Qt.SizeAllCursor
                property point last
                onPressed: last = mapToItem(picture, mouse.x, mouse.y)
                onPositionChanged: {
                    var p = mapToItem(picture, mouse.x, mouse.y)
                    com.dragBy(Math.round(p.x - last.x), Math.round(p.y - last.y))
                    last = p
                }
            }
        }
    }
    Row {
        visible: false
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 6
        Image {
            width: 24; height: 24
            source: slider.value <= slider.minimumValue ? "qrc:/r7/image/skin/r7/blowDown_disable.png"
                                                         : "qrc:/r7/image/skin/r7/blowDown_Nor.png"
            MouseArea {
                anchors.fill: parent
                enabled: slider.value > slider.minimumValue
                onClicked: slider.value = Math.max(slider.minimumValue, slider.value - slider.stepSize)
            }
        }
        Slider {
            id: slider
            width: 120
            minimumValue: 0
            maximumValue: 99
            stepSize: 10
            value: 0
            onValueChanged: {
                com.mask_zoom = value
                com.applyZoom(value)
            }
        }
        Image {
            width: 24; height: 24
            source: slider.value >= slider.maximumValue ? "qrc:/r7/image/skin/r7/blowUp_disable.png"
                                                         : "qrc:/r7/image/skin/r7/blowUp_Nor.png"
            MouseArea {
                anchors.fill: parent
                enabled: slider.value < slider.maximumValue
                onClicked: slider.value = Math.min(slider.maximumValue, slider.value + slider.stepSize)
            }
        }
    }
}
