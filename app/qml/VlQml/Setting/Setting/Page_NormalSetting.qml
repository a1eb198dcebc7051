// The general page: start with the desktop session, sign in automatically
// (offered only while an account is signed in) and the language, which
// changes on OK only.
import QtQuick 2.15
import QtQuick.Controls 1.4
import Globle 1.0
import Styles 1.0 as Styles
import VlImpl 1.0

SettingPage {
    id: page
    objectName: "Page_NormalSetting"
    property alias impl: impl
    property alias autoRunBox: autoRunBox
    property alias autoLoginBox: autoLoginBox
    property alias languageBox: languageBox

    NormalSettingImpl {
        id: impl
        onAutoRunChanged: autoRunBox.checked = impl.autoRun
        onAutoLoginChanged: autoLoginBox.checked = impl.autoLoginEnable && impl.autoLogin
        onAutoLoginEnableChanged: autoLoginBox.checked = impl.autoLoginEnable && impl.autoLogin
    }

    function load() {
        impl.load()
        languageBox.currentIndex = O_VlLan.curLanIndex
    }
    function save() {
        impl.save()
        O_VlLan.switchLanguage(languageBox.currentIndex)
        return true
    }
    function reset() { return impl.reset() }

    Column {
        anchors.left: parent.left
        anchors.leftMargin: 40
        anchors.top: parent.top
        anchors.topMargin: 36
        spacing: 14

        SettingLabel { visible: false; text: page.lan("VL10217", "开机") }
        SettingCheckBox {
            id: autoRunBox
            objectName: "autoRunBox"
            text: page.lan("VL10218", "开机自动启动Velmora")
            onClicked: impl.setAutoRun(checked)
        }
        SettingLabel { visible: false; text: page.lan("VL10367", "登录") }
        SettingCheckBox {
            id: autoLoginBox
            objectName: "autoLoginBox"
            enabled: impl.autoLoginEnable
            text: page.lan("VL10180", "启动Velmora时自动登录")
            onClicked: impl.setAutoLogin(checked)
        }
        Item { width: 1; height: 10 }
        SettingLabel { text: page.lan("VL10443", "语言") }
        ComboBox {
            id: languageBox
            objectName: "languageBox"
            width: 200
            height: 30
            model: O_VlLan.listLanguage
        }
    }
}
