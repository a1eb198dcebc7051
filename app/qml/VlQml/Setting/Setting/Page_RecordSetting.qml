// The recording page: what a recording holds, its folder and its frame rate.
import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Dialogs 1.3
import Globle 1.0
import Styles 1.0 as Styles
import VlImpl 1.0

SettingPage {
    id: page
    objectName: "Page_RecordSetting"
    property alias impl: impl
    property alias videoAudioButton: videoAudioButton
    property alias audioOnlyButton: audioOnlyButton
    property alias pathField: pathField
    property alias qualitySlider: qualitySlider

    RecordSettingImpl {
        id: impl
        onRecordTypeChanged: {
            videoAudioButton.checked = impl.recordType === 2
            audioOnlyButton.checked = impl.recordType !== 2
        }
        onRecordQualityChanged: qualitySlider.value = impl.recordQuality
    }

    function load() { impl.load() }
    function save() { return impl.save() }
    function reset() { return impl.reset() }

    Column {
        anchors.left: parent.left
        anchors.leftMargin: 40
        anchors.top: parent.top
        anchors.topMargin: 30
        spacing: 12

        SettingLabel { text: page.lan("VL10227", "录制类型：") }
        ExclusiveGroup { id: typeGroup }
        Row {
            spacing: 30
            RadioButton {
                id: videoAudioButton
                objectName: "videoAudioButton"
                exclusiveGroup: typeGroup
                checked: true
                text: page.lan("VL10422", "视频和音频")
                style: Styles.VlRadioButtonStyle {}
                onClicked: impl.onRecordTypeChanged(2)
            }
            RadioButton {
                id: audioOnlyButton
                objectName: "audioOnlyButton"
                exclusiveGroup: typeGroup
                text: page.lan("VL10074", "仅音频")
                style: Styles.VlRadioButtonStyle {}
                onClicked: impl.onRecordTypeChanged(3)
            }
        }
        SettingLabel { text: page.lan("VL10225", "录制文件保存路径：") }
        Row {
            spacing: 10
            TextField {
                id: pathField
                objectName: "recordPathField"
                width: 250
                height: 30
                readOnly: true
                text: impl.recordPath
                style: Styles.VlTextFieldStyle {}
                onTextChanged: if (text !== impl.recordPath) impl.setRecordPath(text)
            }
            VlSettingButton {
                objectName: "recordPathButton"
                text: page.lan("VL10304", "更改路径")
                onClicked: {
                    folderDialog.folder = impl.folderUrl(impl.recordPath)
                    folderDialog.open()
                }
            }
            VlSettingButton {
                objectName: "recordOpenButton"
                text: page.lan("VL10249", "打开文件")
                onClicked: impl.onOpenUrl(impl.recordPath)
            }
        }
        SettingLabel {
            objectName: "qualityLabel"
            text: page.lan("VL00952", "录制视频帧率：") + " " + Math.round(qualitySlider.value)
        }
        Column {
            spacing: 2
            Slider {
                id: qualitySlider
                objectName: "qualitySlider"
                width: 300
                minimumValue: impl.recordQualityMin
                maximumValue: impl.recordQualityMax
                stepSize: 1
                value: impl.recordQuality
                style: Styles.VlSliderStyle {}
                // Moves by the user (mouse or keys) are reported; a stored rate
                // above the end is kept until the user moves the slider.
                onValueChanged: if (pressed || activeFocus) impl.onRecordQuality(Math.round(value))
                onPressedChanged: if (!pressed) impl.onRecordQuality(Math.round(value))
            }
            Item {
                width: qualitySlider.width
                height: 18
                SettingLabel { anchors.left: parent.left; text: impl.recordQualityMin }
                SettingLabel { anchors.right: parent.right; text: impl.recordQualityMax }
            }
        }
    }

    FileDialog {
        id: folderDialog
        title: page.lan("VL90492", "请选择录制保存路径")
        selectFolder: true
        onAccepted: {
            var path = impl.localPath(folderDialog.fileUrl)
            if (path !== "")
                impl.setRecordPath(path)
        }
    }
}
