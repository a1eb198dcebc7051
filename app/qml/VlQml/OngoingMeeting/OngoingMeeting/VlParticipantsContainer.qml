// The participants panel's content: one row per participant of
// O_ParticipantsMgr's model (badge, name, three status icons, a right-button
// menu) above a blue action bar of four buttons.
import QtQuick 2.15
import QtQuick.Controls 1.4 as C1
import QtQuick.Controls 2.15
import Controls 1.0
import Styles 1.0
import Globle 1.0

VlContent {
    id: root
    objectName: "VlParticipantsContainer"

    readonly property int actionBarHeight: 45
    readonly property int actionButtonSize: 35
    readonly property int rowHeight: 44
    readonly property color separatorColor: "#ebebeb"
    readonly property string skin: "qrc:/new/prefix1/image/skin/"

    property var model: typeof O_ParticipantsMgr !== "undefined" && O_ParticipantsMgr
                        ? O_ParticipantsMgr.participantsModel() : null
    property alias listView: list

    readonly property var images: ({
        muteAll: ["MuteAllNormal.png", "MuteAllHot.png", "MuteAllPush.png"],
        lockRoom: ["LockRoomNormal.png", "LockRoomHot.png", "LockRoomPush.png"],
        unlockRoom: ["UnlockRoomNormal.png", "UnlockRoomHot.png", "UnlockRoomPush.png"],
        allowMark: ["AllowMarkNormal.png", "AllowMarkHot.png", "AllowMarkPush.png"],
        cancelMark: ["CancelMarkNormal.png", "CancelMarkHot.png", "CancelMarkPush.png"],
        applyPresenter: ["ApplyPresenterNormal.png", "ApplyPresenterHot.png", "ApplyPresenterPush.png"],
        cancelPresenter: ["CancelPresenterNormal.png", "CancelPresenterHot.png", "CancelPresenterPush.png"],
        presenterApplyStatus: "PresenterApplyStatus.png",
        videoOpenStatus: "VideoOpenStatus.png",
        videoCloseStatus: "VideoCloseStatus.png",
        micCloseStatus: "MicCloseStatus.png",
        micApplyStatus: "MicApplyStatus.png",
        micOpenStatus: "MicOpenStatus.png"
    })

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }
    // The microphone picture of an audio state: 0 off, 1 asked for, else on.
    function micImage(state) {
        return root.skin + (state === 0 ? root.images.micCloseStatus
                           : state === 1 ? root.images.micApplyStatus : root.images.micOpenStatus)
    }

    C1.ScrollView {
        id: scroll
        objectName: "participantsScroll"
        anchors.fill: parent
        anchors.bottomMargin: root.actionBarHeight
        style: VlScrollViewStyle {
            controlEnable: false
            scrollBarWidth: 5
        }
        ListView {
            id: list
            objectName: "participantsList"
            clip: true
            model: root.model
            delegate: Rectangle {
                id: row
                width: list.width
                height: root.rowHeight
                color: mouse.containsMouse ? "#e8e8e8" : "white"
                Behavior on color { ColorAnimation { duration: 200 } }

                Rectangle {
                    id: badge
                    anchors.left: parent.left
                    anchors.leftMargin: 3
                    anchors.verticalCenter: parent.verticalCenter
                    width: row.height - 10
                    height: width
                    radius: width / 2
                    color: "white"
                    border.width: 1
                    border.color: "lightGreen"
                    Text {
                        anchors.centerIn: parent
                        text: model.displayName.length > 0 ? model.displayName.charAt(0) : ""
                        textFormat: Text.PlainText
                        color: "lightGreen"
                        font.family: GlobalStyle.gFontFamily
                        font.pointSize: TF.pi2Po(14)
                    }
                }
                Text {
                    objectName: "participantName"
                    anchors.left: badge.right
                    anchors.leftMargin: 4
                    anchors.right: icons.left
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    text: model.displayName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                    color: "#333333"
                    font.family: GlobalStyle.gFontFamily
                    font.pointSize: TF.pi2Po(12)
                }
                Row {
                    id: icons
                    anchors.right: parent.right
                    anchors.rightMargin: 3
                    anchors.verticalCenter: parent.verticalCenter
                    Image {
                        width: 25; height: 25
                        source: root.skin + root.images.presenterApplyStatus
                        visible: model.dataState === 1
                    }
                    Image {
                        width: 25; height: 25
                        source: root.skin + (model.videoState !== 0 ? root.images.videoOpenStatus
                                                                    : root.images.videoCloseStatus)
                    }
                    Image {
                        width: 25; height: 25
                        source: root.micImage(model.audioState)
                    }
                }
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 1
                    color: root.separatorColor
                }
                MouseArea {
                    id: mouse
                    anchors.fill: parent
                    hoverEnabled: true
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    onClicked: {
                        if (mouse.button === Qt.RightButton)
                            menu.popup()
                    }
                }
                C1.Menu {
                    id: menu
                    objectName: "participantMenu"
                    style: VlMenuStyleEx {}
                    C1.MenuItem { text: root.lan("VL10427", "设为主讲") }
                    C1.MenuItem { text: root.lan("VL10506", "静音") }
                    // The panel's own words; the meeting window's kick entry
                    // has VL10464.
                    C1.MenuItem { text: root.lan("VL10465", "请出会议") }
                    C1.MenuItem { text: root.lan("VL10252", "拒绝申请") }
                }
                Component.onDestruction: menu.__dismissMenu()
            }
        }
    }

    Rectangle {
        id: actionBar
        objectName: "actionBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: root.actionBarHeight
        color: "#00aeff"
        visible: root.height > root.actionBarHeight
        Row {
            anchors.left: parent.left
            anchors.leftMargin: 3
            anchors.right: parent.right
            anchors.rightMargin: 3
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3
            Repeater {
                model: ["muteAll", "lockRoom", "allowMark", "applyPresenter"]
                delegate: VlIconLabel {
                    id: button
                    objectName: "action_" + modelData
                    width: root.actionButtonSize
                    height: root.actionButtonSize
                    anchors.verticalCenter: parent.verticalCenter
                    contentItem: Image {
                        source: root.skin + root.images[modelData][button.hovered ? 1 : 0]
                        fillMode: Image.Pad
                    }
                }
            }
        }
    }
}
