// The screen picker's content: two columns of tiles, one per screen, each a
// snapshot with its caption; a click selects a tile, OK confirms it.
import QtQuick 2.15
import QtQuick.Controls 1.4 as C1
import Controls 1.0
import Styles 1.0 as Styles
import Globle 1.0
import VlImpl 1.0

VlContent {
    id: root
    objectName: "ChosesharingScreenContainer"

    property var window: null
    readonly property int tileWidth: 240
    readonly property int tileHeight: 165
    readonly property int captionHeight: 30
    readonly property color hoverColor: "#008aff"
    readonly property color selectColor: "#00aeff"
    readonly property int borderWidth: 2
    readonly property int viewMargin: 20

    property int curScreenIndex: 0
    property ChoseSharingScreenImpl choseSharingScreenImpl: O_ChoseShringScreenMgr.getImpl()

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }
    function confirm() {
        if (root.window) root.window.immediateClose()
        root.choseSharingScreenImpl.ok(root.curScreenIndex)
    }
    function cancel() {
        if (root.window) root.window.preClose()
    }

    ListModel { id: screenModel }

    Connections {
        target: root.choseSharingScreenImpl
        function onScreenCountChanged(nCount) {
            screenModel.clear()
            for (var i = 0; i < nCount; ++i)
                screenModel.append({ "screenIndex": i })
        }
        function onPrimaryScreenIDChanged(nScreenID) { root.curScreenIndex = nScreenID }
    }

    C1.ScrollView {
        id: scroll
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 40
        clip: true
        style: Styles.VlScrollViewStyle {
            controlEnable: false
            scrollBarWidth: 5
        }
        GridView {
            id: grid
            objectName: "screenGrid"
            anchors.fill: parent
            anchors.margins: root.viewMargin
            model: screenModel
            cellWidth: width / 2
            cellHeight: root.tileHeight + 20
            delegate: Item {
                width: grid.cellWidth
                height: grid.cellHeight
                Rectangle {
                    id: tile
                    objectName: "screenTile" + screenIndex
                    readonly property bool selected: root.curScreenIndex === screenIndex
                    readonly property bool hovered: tileMouse.containsMouse
                    readonly property color lineColor: selected ? root.selectColor
                                                                : (hovered ? root.hoverColor : "black")
                    anchors.centerIn: parent
                    width: root.tileWidth
                    height: root.tileHeight
                    color: "transparent"
                    border.width: (hovered || selected) ? root.borderWidth : 0
                    border.color: lineColor
                    Image {
                        id: picture
                        objectName: "screenPicture" + screenIndex
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: tile.border.width
                        height: parent.height - root.captionHeight - tile.border.width
                        fillMode: Image.PreserveAspectFit
                        cache: false
                        source: "image://" + root.choseSharingScreenImpl.providerId + screenIndex
                        Connections {
                            target: root.choseSharingScreenImpl
                            function onRefreshVideoProviw() {
                                picture.source = ""
                                picture.source = "image://" + root.choseSharingScreenImpl.providerId + screenIndex
                            }
                        }
                    }
                    Text {
                        objectName: "screenCaption" + screenIndex
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        height: root.captionHeight
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        font.family: GlobalStyle.gFontFamily
                        color: tile.lineColor
                        text: root.lan("VL10633", qsTr("显示器")) + (screenIndex + 1)
                    }
                    MouseArea {
                        id: tileMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: root.curScreenIndex = screenIndex
                    }
                }
            }
        }
    }

    Item {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 40
        C1.Button {
            id: cancelButton
            objectName: "cancelButton"
            width: 100
            height: 30
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            text: root.lan("VL10170", qsTr("取消"))
            style: Styles.VlNormalButtonStyle {}
            onClicked: root.cancel()
        }
        C1.Button {
            id: okButton
            objectName: "okButton"
            width: 100
            height: 30
            anchors.right: cancelButton.left
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            text: root.lan("VL10372", qsTr("确定"))
            style: Styles.VlConfirmButtonStyle {}
            action: C1.Action {
                shortcut: "Enter"
                onTriggered: root.confirm()
            }
        }
    }

    Component.onCompleted: root.choseSharingScreenImpl.load()
}
