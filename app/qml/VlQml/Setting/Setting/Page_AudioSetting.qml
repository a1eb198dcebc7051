// The audio page: microphone and speaker with their volumes, level bars and
// tests, the default audio test, and under "more" the encoder and the audio
// processing switches. Values come from AudioSettingImpl's change signals.
import QtQuick 2.15
import QtQuick.Controls 1.4
import Globle 1.0
import Styles 1.0 as Styles
import VlImpl 1.0

SettingPage {
    id: page
    objectName: "Page_AudioSetting"
    property alias impl: impl
    property alias micBox: micBox
    property alias speakerBox: speakerBox
    property alias micSlider: micSlider
    property alias speakerSlider: speakerSlider
    property alias micBar: micBar
    property alias speakerBar: speakerBar
    property alias speakerTestButton: speakerTestButton
    property alias moreItem: moreItem
    property alias encoderBox: encoderBox
    property bool expanded: false
    readonly property bool bound: O_vlMeetingStatus !== null && O_vlMeetingStatus !== undefined
                                  && O_vlMeetingStatus.isBindTerminal

    AudioSettingImpl {
        id: impl
        onCurMicIndexChanged: micBox.currentIndex = impl.curMicIndex
        onCurSpeakerIndexChanged: speakerBox.currentIndex = impl.curSpeakerIndex
        onCurAudioEncodeIndexChanged: encoderBox.currentIndex = impl.curAudioEncodeIndex
        onMicVolumeValueChanged: micSlider.value = impl.micVolumeValue
        onSpeakerVolumeValueChanged: speakerSlider.value = impl.speakerVolumeValue
        onDefaultTestAudioChanged: defaultBox.checked = impl.defaultTestAudio
        onAecChanged: aecBox.checked = impl.aec
        onAgcChanged: agcBox.checked = impl.agc
        onAnsChanged: ansBox.checked = impl.ans
        onVadChanged: vadBox.checked = impl.vad
        onMoreSetEnableChanged: if (!impl.moreSetEnable) page.expanded = false
    }

    function load() { impl.load() }
    function save() { return impl.save() }
    function reset() { return impl.reset() }

    ScrollView {
        id: scroll
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.topMargin: 20
        style: Styles.VlScrollViewStyle {}
        flickableItem.onContentYChanged: {
            micBox.closeList()
            speakerBox.closeList()
            encoderBox.closeList()
        }

        Column {
            id: column
            spacing: 10
            width: 451

            Row {
                visible: !page.bound
                spacing: 6
                height: 24
                Image { source: "qrc:/new/prefix1/image/skin/SettingMicrophone.png"; width: 24; height: 24 }
                SettingLabel { anchors.verticalCenter: parent.verticalCenter; text: page.lan("VL10518", "麦克风:") }
            }
            SettingComboBox {
                id: micBox
                objectName: "micBox"
                visible: !page.bound
                width: 451
                enabled: impl.micCBEnable
                model: impl.micModel()
                textRole: "name"
                onActivated: impl.onMicDevChanged(index)
            }
            Row {
                visible: !page.bound
                spacing: 10
                SettingLabel {
                    objectName: "micVolumeLabel"
                    width: 60
                    anchors.verticalCenter: parent.verticalCenter
                    enabled: micSlider.enabled
                    text: page.lan("VL10507", "音量")
                }
                Item {
                    width: 381
                    height: micSlider.height
                    anchors.verticalCenter: parent.verticalCenter
                    Slider {
                        id: micSlider
                        objectName: "micSlider"
                        width: parent.width
                        minimumValue: impl.micVolumeMin
                        maximumValue: impl.micVolumeMax
                        stepSize: 1
                        enabled: impl.micSliderEnable
                        style: Styles.VlSliderStyle {}
                        onValueChanged: impl.onMicVolumeChanged(Math.round(value))
                    }
                    // A slider that cannot move keeps its presses from
                    // dragging the window under it.
                    MouseArea {
                        objectName: "micSliderShield"
                        anchors.fill: parent
                        enabled: !micSlider.enabled
                        acceptedButtons: Qt.AllButtons
                    }
                }
            }
            Row {
                visible: !page.bound
                spacing: 10
                VlSettingButton {
                    objectName: "micTestButton"
                    text: page.lan("VL10334", "测试麦克风")
                    onClicked: impl.onMicTest()
                }
                ProgressBar {
                    id: micBar
                    objectName: "micBar"
                    width: 341
                    anchors.verticalCenter: parent.verticalCenter
                    minimumValue: impl.micTestVolumeMin
                    maximumValue: impl.micTestVolumeMax
                    value: impl.micTestVolumeValue
                    style: Styles.VlProgressBarStyle {}
                }
            }

            Row {
                spacing: 6
                height: 24
                Image { source: "qrc:/new/prefix1/image/skin/SettingSpeaker.png"; width: 24; height: 24 }
                SettingLabel { anchors.verticalCenter: parent.verticalCenter; text: page.lan("VL10250", "扬声器") + ":" }
            }
            SettingComboBox {
                id: speakerBox
                objectName: "speakerBox"
                width: 451
                enabled: impl.speakerCBEnable
                model: impl.speakerModel()
                textRole: "name"
                onActivated: impl.onSpeakerDevChanged(index)
            }
            Row {
                spacing: 10
                SettingLabel {
                    objectName: "speakerVolumeLabel"
                    width: 60
                    anchors.verticalCenter: parent.verticalCenter
                    enabled: speakerSlider.enabled
                    text: page.lan("VL10507", "音量")
                }
                Item {
                    width: 381
                    height: speakerSlider.height
                    anchors.verticalCenter: parent.verticalCenter
                    Slider {
                        id: speakerSlider
                        objectName: "speakerSlider"
                        width: parent.width
                        minimumValue: impl.speakerVolumeMin
                        maximumValue: impl.speakerVolumeMax
                        stepSize: 1
                        enabled: impl.speakerSliderEnable
                        style: Styles.VlSliderStyle {}
                        onValueChanged: impl.onSpeakerVolumeChanged(Math.round(value))
                    }
                    // A slider that cannot move keeps its presses from
                    // dragging the window under it.
                    MouseArea {
                        objectName: "speakerSliderShield"
                        anchors.fill: parent
                        enabled: !speakerSlider.enabled
                        acceptedButtons: Qt.AllButtons
                    }
                }
            }
            Row {
                spacing: 10
                VlSettingButton {
                    id: speakerTestButton
                    objectName: "speakerTestButton"
                    text: impl.testSpeaker ? page.lan("VL10126", "停止播放音") : page.lan("VL10331", "测试扬声器")
                    onClicked: impl.onSpeakerTest()
                }
                ProgressBar {
                    id: speakerBar
                    objectName: "speakerBar"
                    width: 341
                    anchors.verticalCenter: parent.verticalCenter
                    minimumValue: impl.speakerTestVolumeMin
                    maximumValue: impl.speakerTestVolumeMax
                    value: impl.speakerTestVolumeValue
                    style: Styles.VlProgressBarStyle {}
                }
            }

            SettingCheckBox {
                id: defaultBox
                objectName: "defaultTestBox"
                width: 160
                height: 21
                visible: moreItem.visible
                text: page.lan("VL10519", "默认测试音频")
                onClicked: impl.setDefaultTestAudio(checked)
            }
            Item {
                id: moreItem
                objectName: "moreItem"
                visible: impl.moreSetEnable
                width: 80
                height: 24
                Row {
                    spacing: 4
                    anchors.verticalCenter: parent.verticalCenter
                    SettingLabel { text: page.lan("VL10547", "更多选项") }
                    Image {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16
                        height: 16
                        source: page.expanded ? "qrc:/new/prefix1/image/skin/SettingMoreOptionsShrink.png"
                                              : "qrc:/new/prefix1/image/skin/SettingMoreOptionsExpand.png"
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        page.expanded = !page.expanded
                        if (page.expanded)
                            scrollTimer.restart()
                    }
                }
            }
            Item {
                id: moreContent
                objectName: "moreContent"
                width: 375
                clip: true
                visible: moreItem.visible
                height: page.expanded ? moreColumn.implicitHeight : 0
                Behavior on height { NumberAnimation { duration: 300 } }
                Column {
                    id: moreColumn
                    spacing: 10
                    y: page.expanded ? 0 : -implicitHeight
                    Behavior on y { NumberAnimation { duration: 300 } }
                    Row {
                        spacing: 10
                        SettingLabel { anchors.verticalCenter: parent.verticalCenter; text: page.lan("VL10565", "音频编码") }
                        SettingComboBox {
                            id: encoderBox
                            objectName: "encoderBox"
                            width: 180
                            model: impl.audioEncodeList
                            onActivated: impl.setCurAudioEncodeIndex(index)
                        }
                    }
                    Grid {
                        columns: 2
                        columnSpacing: 40
                        rowSpacing: 6
                        SettingCheckBox {
                            id: aecBox
                            objectName: "aecBox"
                            text: page.lan("VL10570", "回音消除")
                            onClicked: impl.setAec(checked)
                        }
                        SettingCheckBox {
                            id: ansBox
                            objectName: "ansBox"
                            text: page.lan("VL10571", "音频降噪")
                            onClicked: impl.setAns(checked)
                        }
                        SettingCheckBox {
                            id: agcBox
                            objectName: "agcBox"
                            text: page.lan("VL10572", "语音增益")
                            onClicked: impl.setAgc(checked)
                        }
                        SettingCheckBox {
                            id: vadBox
                            objectName: "vadBox"
                            text: page.lan("VL10573", "静音检测")
                            onClicked: impl.setVad(checked)
                        }
                    }
                }
            }
        }
    }
    Timer {
        id: scrollTimer
        interval: 320
        onTriggered: {
            var flick = scroll.flickableItem
            var bottom = moreContent.y + moreContent.height - flick.height
            if (bottom > flick.contentY)
                flick.contentY = bottom
        }
    }
}
