// The message page (opened only as the window's first page): new-message
// count, automatic saving of chat messages and their folder.
import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Dialogs 1.3
import Globle 1.0
import Styles 1.0 as Styles
import VlImpl 1.0

SettingPage {
    id: page
    objectName: "Page_MessageSetting"
    property alias impl: impl
    property alias showNewMsgBox: showNewMsgBox
    property alias autoSaveMsgBox: autoSaveMsgBox
    property alias pathField: pathField

    MessageSettingImpl {
        id: impl
        onShowNewMsgChanged: showNewMsgBox.checked = impl.showNewMsg
        onAutoSaveMsgChanged: autoSaveMsgBox.checked = impl.autoSaveMsg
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

        SettingCheckBox {
            id: showNewMsgBox
            objectName: "showNewMsgBox"
            text: page.lan("VL10295", "显示新消息数")
            onClicked: impl.setShowNewMsg(checked)
        }
        SettingCheckBox {
            id: autoSaveMsgBox
            objectName: "autoSaveMsgBox"
            text: page.lan("VL10410", "自动保存聊天消息")
            onClicked: impl.setAutoSaveMsg(checked)
        }
        Row {
            spacing: 10
            TextField {
                id: pathField
                objectName: "msgPathField"
                width: 300
                height: 30
                readOnly: true
                enabled: autoSaveMsgBox.checked
                text: impl.msgPath
                style: Styles.VlTextFieldStyle {}
                onTextChanged: if (text !== impl.msgPath) impl.setMsgPath(text)
            }
            VlSettingButton {
                objectName: "msgPathButton"
                enabled: autoSaveMsgBox.checked
                text: page.lan("VL10304", "更改路径")
                onClicked: {
                    folderDialog.folder = impl.folderUrl(impl.msgPath)
                    folderDialog.open()
                }
            }
        }
    }

    FileDialog {
        id: folderDialog
        title: page.lan("VL10304", "更改路径")
        selectFolder: true
        onAccepted: {
            var path = impl.localPath(folderDialog.fileUrl)
            if (path !== "")
                impl.setMsgPath(path)
        }
    }
}
