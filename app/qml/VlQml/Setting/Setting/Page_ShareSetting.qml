// The sharing page (opened only as the window's first page): whether the
// program's own windows are seen in a shared desktop.
import QtQuick 2.15
import Globle 1.0
import VlImpl 1.0

SettingPage {
    id: page
    objectName: "Page_ShareSetting"
    property alias impl: impl
    property alias shareBox: shareBox

    ShareSettingImpl {
        id: impl
        onShareVlWinChanged: shareBox.checked = impl.shareVlWin
    }

    function load() { impl.load() }
    function save() { return impl.save() }
    function reset() { return impl.reset() }

    Column {
        anchors.left: parent.left
        anchors.leftMargin: 40
        anchors.top: parent.top
        anchors.topMargin: 36
        spacing: 14
        SettingLabel { text: page.lan("VL10551", "共享桌面") }
        SettingCheckBox {
            id: shareBox
            objectName: "shareBox"
            text: page.lan("VL10552", "共享Velmora窗口")
            onClicked: impl.setShareVlWin(checked)
        }
    }
}
