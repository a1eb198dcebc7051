import QtQuick 2.15

// A pop-up's content above its bottom bar.
VlContent {
    id: root
    property Component comSubContent: null
    property Component comSubBottomBar: null
    property int bottomBarHeight: 46
    property alias subContentObj: contentLoader.item
    property alias subBottomBarObj: bottomLoader.item
    Loader {
        id: contentLoader
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: bottomLoader.top
        sourceComponent: root.comSubContent
    }
    Loader {
        id: bottomLoader
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: root.bottomBarHeight
        sourceComponent: root.comSubBottomBar
    }
}
