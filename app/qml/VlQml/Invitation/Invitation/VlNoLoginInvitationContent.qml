// The guest invitation window's content: the default mail client and web
// mail with the invitation text, and copies of the invitation and the link.
import QtQuick 2.15
import Controls 1.0
import Globle 1.0
import VlImpl 1.0

VlContent {
    id: root
    objectName: "VlNoLoginInvitationContent"

    property var window: null
    property alias impl: impl

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }

    VlNoLoginInvitationImpl {
        id: impl
        onOpenEmailSuccessed: if (root.window) root.window.preClose()
        onToastMsgChanged: function(toastMsg) {
            if (toastMsg.length > 0)
                VlToastMgr.showToast(root.window, false, toastMsg, 3000)
        }
    }

    Text {
        id: heading
        objectName: "heading"
        x: 30
        y: 24
        textFormat: Text.PlainText
        font.family: GlobalStyle.gFontFamily
        font.pixelSize: 14
        color: "#333333"
        text: root.lan("VL10488", "通过邮件邀请")
    }
    Row {
        x: 30
        y: heading.y + heading.height + 20
        spacing: 60
        InviteIconButton {
            objectName: "defaultMailButton"
            picture: "InviteByLocalMail"
            text: root.lan("VL10520", "默认邮箱")
            onClicked: impl.openDefaultEmail()
        }
        InviteIconButton {
            objectName: "gmailButton"
            picture: "InviteByGmail"
            text: "Gmail"
            onClicked: impl.openGMail()
        }
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 60
        height: 1
        color: "#ebebeb"
    }
    Row {
        anchors.right: parent.right
        anchors.rightMargin: 30
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        spacing: 30
        InviteTextLink {
            objectName: "copyInfoLink"
            text: root.lan("VL00142", "复制邀请信息")
            onClicked: impl.copyInfo()
        }
        InviteTextLink {
            objectName: "copyUrlLink"
            text: root.lan("VL00140", "复制链接")
            onClicked: impl.copyUrl()
        }
    }
}
