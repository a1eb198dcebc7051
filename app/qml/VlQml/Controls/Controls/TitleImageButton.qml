import QtQuick 2.15

// A transparent title-bar button drawn by its normal, hover and pressed images.
Item {
    id: root
    property string normalUrl
    property string hoverUrl
    property string pressedUrl
    signal clicked()
    Image {
        anchors.fill: parent
        fillMode: Image.PreserveAspectFit
        source: area.pressed ? root.pressedUrl : area.containsMouse ? root.hoverUrl : root.normalUrl
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
    }
}
