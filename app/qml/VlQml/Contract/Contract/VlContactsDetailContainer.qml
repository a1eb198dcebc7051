// The content of the contact detail window: the avatar, the remark name
// (editable for a friend), the address and the names, the online state, the
// start-meeting, chat and add buttons, and for a contact without an account
// the four ways to invite. Names and addresses are plain text.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import Controls 1.0
import Globle 1.0
import VlImpl 1.0

Item {
    id: root
    objectName: "VlContactsDetailContainer"

    readonly property var contactsData: O_vlContactsDetailWinMgr.getContactsData()
    readonly property var contactsImpl: O_ImContactsMgr.contactsImpl()
    readonly property bool isFriend: contactsData && (contactsData.fstate === 1 || contactsData.fstate === 3)
    readonly property int ustate: contactsData ? contactsData.ustate : -1
    property alias impl: impl
    property alias nameField: nameField
    property alias saveButton: saveButton

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }
    function toast(text) {
        var win = root.Window.window
        if (text !== "" && win)
            VlToastMgr.showToast(win, false, text, 3000)
    }
    function closeWindow() { O_vlContactsDetailWinMgr.close() }
    // Saves the typed name: blanks only put the stored name back.
    function save() {
        var name = nameField.text
        if (name.trim() === "") {
            nameField.text = root.contactsData.remarkName
            root.toast(root.lan("VL10292", "昵称不能为空"))
            return
        }
        name = name.replace(/\s{2,}/g, " ")
        impl.modifyRemarkName(root.contactsData.userId, name)
        O_vlContactsDetailWinMgr.isEdit = false
    }

    Rectangle {
        anchors.fill: parent
        color: "white"
    }
    ContactsDetailImpl {
        id: impl
        onSigToastMsg: root.toast(toastMsg)
        onSigEmailToastMsg: if (root.contactsData && email === root.contactsData.email) root.toast(toastMsg)
        onSigModifyRemarkNameFailed: nameField.text = root.contactsData.remarkName
    }
    Connections {
        target: O_vlContactsDetailWinMgr
        function onIsEditChanged(isEdit) {
            if (isEdit) {
                nameField.text = root.contactsData.remarkName
                nameField.forceActiveFocus()
            }
        }
    }
    Component.onCompleted: {
        if (O_vlContactsDetailWinMgr.isEdit) {
            nameField.text = root.contactsData.remarkName
            nameField.forceActiveFocus()
        }
    }

    Item {
        id: head
        objectName: "detailHead"
        width: parent.width
        height: 150
        Rectangle {
            id: avatar
            x: 30
            anchors.verticalCenter: parent.verticalCenter
            width: 45
            height: 45
            radius: 22.5
            border.width: 1
            border.color: root.contactsData ? root.contactsData.headColor : "#9DA9B3"
            Text {
                anchors.centerIn: parent
                textFormat: Text.PlainText
                color: avatar.border.color
                font.pixelSize: 18
                text: (O_vlContactsDetailWinMgr.isEdit ? nameField.text : (root.contactsData ? root.contactsData.remarkName : ""))
                      .trim().charAt(0).toUpperCase()
            }
        }
        Column {
            anchors.left: avatar.right
            anchors.leftMargin: 15
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Row {
                spacing: 6
                height: 30
                Text {
                    objectName: "remarkName"
                    visible: !O_vlContactsDetailWinMgr.isEdit
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    width: Math.min(implicitWidth, 220)
                    font.pixelSize: 16
                    color: "#333333"
                    text: root.contactsData ? root.contactsData.remarkName : ""
                }
                TextField {
                    id: nameField
                    objectName: "nameField"
                    visible: O_vlContactsDetailWinMgr.isEdit
                    width: 200
                    height: 30
                    maximumLength: 63
                    selectByMouse: true
                    onAccepted: root.save()
                }
                Button {
                    id: editButton
                    objectName: "editButton"
                    visible: root.isFriend && !O_vlContactsDetailWinMgr.isEdit
                    width: 30
                    height: 30
                    icon.source: "qrc:/im/image/skin/im/contactsEdit_normal.png"
                    onClicked: O_vlContactsDetailWinMgr.isEdit = true
                }
                Button {
                    id: saveButton
                    objectName: "saveButton"
                    visible: O_vlContactsDetailWinMgr.isEdit
                    width: 30
                    height: 30
                    icon.source: "qrc:/im/image/skin/im/contactsSave_normal.png"
                    onClicked: root.save()
                }
            }
            Text {
                objectName: "email"
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: "#666666"
                text: root.contactsData ? root.contactsData.email : ""
            }
            Text {
                objectName: "fullName"
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: "#666666"
                text: root.contactsData ? root.contactsData.firstName + " " + root.contactsData.lastName : ""
            }
            Row {
                objectName: "stateLine"
                visible: root.ustate >= 0
                spacing: 6
                Image {
                    source: "qrc:/im/image/skin/im/" + (root.ustate === 1 ? "stateOnline.png"
                                                        : root.ustate === 2 ? "stateMeeting.png" : "stateOffline.png")
                }
                Text {
                    objectName: "stateText"
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: root.ustate === 1 ? "#05ad30" : root.ustate === 2 ? "#ff1e00" : "#cccccc"
                    text: root.ustate === 1 ? root.lan("VL10186", "在线")
                                            : root.ustate === 2 ? root.lan("VL10213", "开会中") : root.lan("VL10379", "离线")
                }
                Image { source: "qrc:/new/prefix1/image/skin/LogoForToolBar_30x27.png"; width: 20; height: 18 }
            }
        }
    }
    Column {
        id: buttons
        anchors.top: head.bottom
        x: 30
        width: parent.width - 60
        spacing: 10
        Button {
            objectName: "startMeetingButton"
            width: parent.width
            height: 40
            enabled: !O_vlMeetingStatus.isInMeeting
            text: root.lan("VL10214", "开始会议")
            onClicked: {
                root.contactsImpl.startMeeting(root.contactsData.userId)
                root.closeWindow()
            }
        }
        Button {
            objectName: "chatButton"
            width: parent.width
            height: 40
            text: root.lan("VL00150", "聊天")
            onClicked: root.contactsImpl.startChat(root.contactsData.userId)
        }
        Button {
            objectName: "addToContactsButton"
            visible: !root.isFriend
            width: parent.width
            height: 40
            text: root.lan("VL00465", "添加到通讯录")
            onClicked: impl.addToContacts(root.contactsData.userId)
        }
    }
    Item {
        id: invite
        objectName: "inviteArea"
        anchors.bottom: parent.bottom
        width: parent.width
        height: 220
        visible: root.ustate < 0 && root.height >= head.height + buttons.height + invite.height
        Text {
            id: inviteTitle
            x: 30
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: "#333333"
            text: root.lan("VL10494", "邀请加入Velmora")
        }
        Row {
            anchors.top: inviteTitle.bottom
            anchors.topMargin: 15
            anchors.horizontalCenter: parent.horizontalCenter
            Repeater {
                model: [
                    { key: "VL10520", text: "默认邮箱", icon: "inviteByMail.png", use: 0 },
                    { key: "", text: "Gmail", icon: "inviteByGmail.png", use: 1 },
                    { key: "VL10190", text: "复制邀请信息", icon: "inviteByCopy.png", use: 2 },
                    { key: "", text: "Velmora", icon: "inviteByVelmora.png", use: 3 }
                ]
                delegate: Item {
                    objectName: "invite_" + modelData.use
                    width: 91
                    height: 96
                    Image {
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 10
                        source: "qrc:/im/image/skin/im/" + modelData.icon
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 10
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: "#666666"
                        text: modelData.key === "" ? modelData.text : root.lan(modelData.key, modelData.text)
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            var email = root.contactsData.email
                            if (modelData.use === 0) impl.openDefaultEmail(email)
                            else if (modelData.use === 1) impl.openGmail(email)
                            else if (modelData.use === 2) impl.copyInfo(email)
                            else impl.velmora(email, root.contactsData.remarkName)
                        }
                    }
                }
            }
        }
    }
}
