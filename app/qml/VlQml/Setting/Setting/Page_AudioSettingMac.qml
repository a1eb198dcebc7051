// The audio page of macOS: one button that opens the system's sound settings.
import QtQuick 2.15
import Globle 1.0
import VlImpl 1.0

SettingPage {
    id: page
    objectName: "Page_AudioSettingMac"
    property alias impl: impl

    AudioSettingImpl { id: impl }

    function load() { impl.load() }
    function save() { return impl.save() }
    function reset() { return impl.reset() }

    VlSettingButton {
        objectName: "systemSoundButton"
        width: 200
        height: 30
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: -60
        text: page.lan("VL00944", "系统音频设置")
        onClicked: impl.openSystemSoundSetting()
    }
}
