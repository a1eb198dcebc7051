// The meeting page (signed in only): defaults of the meetings the user hosts.
import QtQuick 2.15
import QtQuick.Controls 1.4
import Globle 1.0
import Styles 1.0 as Styles
import VlImpl 1.0

SettingPage {
    id: page
    objectName: "Page_MeetingSetting"
    property alias impl: impl
    property alias joinMuteBox: joinMuteBox
    property alias applyTalkBox: applyTalkBox

    MeetingSettingImpl {
        id: impl
        onJoinMuteChanged: joinMuteBox.checked = impl.joinMute
        onApplyTalkChanged: applyTalkBox.checked = impl.applyTalk
    }

    function load() { impl.load() }
    function save() { return impl.save() }
    function reset() { return impl.reset() }

    ScrollView {
        anchors.fill: parent
        anchors.leftMargin: 40
        anchors.topMargin: 36
        style: Styles.VlScrollViewStyle {}
        Column {
            spacing: 10
            SettingCheckBox {
                id: joinMuteBox
                objectName: "joinMuteBox"
                width: 421
                text: page.lan("VL00957", "主持会议时，所有参会人默认静音加入会议")
                onClicked: impl.setJoinMute(checked)
            }
            SettingCheckBox {
                id: applyTalkBox
                objectName: "applyTalkBox"
                width: 421
                text: page.lan("VL00958", "主持会议时，所有参会人发言需要主席同意")
                onClicked: impl.setApplyTalk(checked)
            }
        }
    }
}
