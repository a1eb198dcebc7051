// The invite-by-e-mail page: the default mail client and web mail with the
// invitation text, copies of the invitation and the link, and invitations
// the service mails to typed addresses.
import QtQuick 2.15
import QtQuick.Controls 1.4 as C1
import Controls 1.0
import Globle 1.0
import Styles 1.0 as Styles
import VlImpl 1.0

Item {
    id: page
    objectName: "InviteByEmail"

    property string pageKey: "InviteByEmail"
    property var container: null
    readonly property var meetingInfo: container ? container.meetingInfo : null
    readonly property bool planned: !meetingInfo || meetingInfo.meetingStatus === 0
    property alias impl: impl
    property alias addressArea: addressArea

    function afterSwitchEnter() {}
    function beforSwitchExit() { return true }
    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }
    function startTime() { return planned ? meetingInfo.hopeStartTime : meetingInfo.startTime }
    function endTime() { return planned ? meetingInfo.hopeEndTime : meetingInfo.endTime }

    function openDefaultEmail() {
        if (!meetingInfo) return false
        return impl.openDefaultEmail(planned, meetingInfo.num, meetingInfo.title, meetingInfo.url,
                                     startTime(), endTime(), meetingInfo.timeZone)
    }
    function openGMail() {
        if (!meetingInfo) return false
        return impl.openGMail(planned, meetingInfo.num, meetingInfo.title, meetingInfo.url,
                              startTime(), endTime(), meetingInfo.timeZone)
    }
    function copyInfo() {
        if (!meetingInfo) return false
        return impl.copyInfo(planned, meetingInfo.num, meetingInfo.title, meetingInfo.url,
                             startTime(), endTime(), meetingInfo.timeZone)
    }
    function copyUrl() { return meetingInfo ? impl.copy(meetingInfo.url) : false }
    function invite() {
        if (!meetingInfo) return false
        return impl.sendInviteEmail(meetingInfo.roomId, addressArea.text, startTime(), meetingInfo.timeZone)
    }

    InviteByEmailImpl {
        id: impl
        onSigToastMsg: function(toastMsg) { if (page.container) page.container.showToast(toastMsg) }
        onSigOpenEmailSuccessed: if (page.container) page.container.closeWindow()
        onSigInviteFinish: function(success) { if (success && page.container) page.container.closeWindow() }
    }

    Text {
        id: heading
        x: 40
        y: 24
        textFormat: Text.PlainText
        font.family: GlobalStyle.gFontFamily
        font.pixelSize: 14
        color: "#333333"
        text: page.lan("VL10488", "通过邮件邀请")
    }
    Row {
        id: mailButtons
        x: 40
        y: heading.y + heading.height + 16
        spacing: 60
        InviteIconButton {
            objectName: "defaultMailButton"
            picture: "InviteByLocalMail"
            text: page.lan("VL10520", "默认邮箱")
            onClicked: page.openDefaultEmail()
        }
        InviteIconButton {
            objectName: "gmailButton"
            picture: "InviteByGmail"
            text: "Gmail"
            onClicked: page.openGMail()
        }
    }

    Text {
        id: prompt
        x: 40
        y: mailButtons.y + mailButtons.height + 30
        width: parent.width - 80
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        font.family: GlobalStyle.gFontFamily
        font.pixelSize: 14
        color: "#333333"
        text: page.lan("VL00942", "请输入邮箱地址（多个邮箱以英文逗号间隔）")
    }
    C1.TextArea {
        id: addressArea
        objectName: "addressArea"
        x: 40
        y: prompt.y + prompt.height + 10
        width: parent.width - 80
        height: Math.max(60, inviteButton.y - y - 16)
        wrapMode: TextEdit.WrapAnywhere
        textFormat: TextEdit.PlainText
        font.family: GlobalStyle.gFontFamily
        font.pixelSize: 14
        style: Styles.VlTextAreaStyle {}
        // Blanks are dropped as they are typed; the caret goes to the end.
        onTextChanged: {
            var plain = text.replace(/\s/g, "")
            if (plain !== text) {
                text = plain
                cursorPosition = text.length
            }
        }
    }
    InviteTextLink {
        id: copyInfoLink
        objectName: "copyInfoLink"
        x: 40
        anchors.verticalCenter: inviteButton.verticalCenter
        text: page.lan("VL00142", "复制邀请信息")
        onClicked: page.copyInfo()
    }
    InviteTextLink {
        objectName: "copyUrlLink"
        anchors.left: copyInfoLink.right
        anchors.leftMargin: 30
        anchors.verticalCenter: inviteButton.verticalCenter
        text: page.lan("VL00140", "复制链接")
        onClicked: page.copyUrl()
    }
    VlButton {
        id: inviteButton
        objectName: "inviteButton"
        x: parent.width - 40 - width
        y: parent.height - 43 - height
        width: 100
        height: 30
        text: page.lan("VL10489", "邀请")
        onClicked: page.invite()
    }

    InviteBusyOverlay {
        objectName: "busyOverlay"
        visible: impl.inviteLoading || (page.container !== null && page.container.detailLoading)
    }
}
