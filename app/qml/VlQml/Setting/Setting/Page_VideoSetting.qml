// The video page: camera, resolution, video input and overlay, and under
// "more" the codec, frame rate, bitrate and bitrate lock, beside the live
// preview; on a Bramble device the device's camera and resolutions with the
// framing rectangle in place of the preview.
import QtQuick 2.15
import QtQuick.Controls 1.4
import Globle 1.0
import Styles 1.0 as Styles
import VlImpl 1.0

SettingPage {
    id: page
    objectName: "Page_VideoSetting"
    property alias impl: impl
    property alias cameraBox: cameraBox
    property alias resolutionBox: resolutionBox
    property alias inputBox: inputBox
    property alias previewImage: previewImage
    property alias previewArea: previewArea
    property alias zoomCom: zoomCom
    property alias framerateSlider: framerateSlider
    property alias bitrateSlider: bitrateSlider
    property alias lockBox: lockBox
    property bool expanded: false
    readonly property var preview: impl.videoPreviewImpl()
    readonly property var zoom: impl.r7ZoomImpl()

    VideoSettingImpl {
        id: impl
        onCurCameraIndexChanged: cameraBox.currentIndex = impl.curCameraIndex
        onCurResolutionIndexChanged: resolutionBox.currentIndex = impl.curResolutionIndex
        onCurVideoInputIndexChanged: inputBox.currentIndex = impl.curVideoInputIndex
        onCurVideoEncodeIndexChanged: codecBox.currentIndex = impl.curVideoEncodeIndex
        onShowVideoInfoChanged: infoBox.checked = impl.showVideoInfo
        onLockBitrateChanged: lockBox.checked = impl.lockBitrate
        onVideoFramerateValueChanged: framerateSlider.value = impl.videoFramerateValue
        onVideoBitrateValueChanged: bitrateSlider.value = impl.videoBitrateValue
        onMoreSetEnableChanged: if (!impl.moreSetEnable) page.expanded = false
    }
    Connections {
        target: page.preview
        function onRefreshVideoProviw() {
            previewImage.source = ""
            previewImage.source = "image://" + page.preview.providerId
        }
        function onImageWidthChanged() { page.preview.calcRanderRegRegion(previewArea.width, previewArea.height) }
        function onImageHeightChanged() { page.preview.calcRanderRegRegion(previewArea.width, previewArea.height) }
    }
    Connections {
        target: page.zoom
        function onMaskXChanged(value) { zoomCom.mask_x = value }
        function onMaskYChanged(value) { zoomCom.mask_y = value }
        function onMaskWidthChanged(value) { zoomCom.mask_width = value }
        function onMaskHeightChanged(value) { zoomCom.mask_height = value }
        function onMaskZoomChanged(value) { zoomCom.mask_zoom = value }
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
            cameraBox.closeList()
            resolutionBox.closeList()
            inputBox.closeList()
            codecBox.closeList()
        }

        Row {
            spacing: 10
            Column {
                spacing: 10
                width: 200
                SettingLabel { text: page.lan("VL10262", "摄像头：") }
                SettingComboBox {
                    id: cameraBox
                    objectName: "cameraBox"
                    width: 200
                    model: impl.cameraList
                    onActivated: impl.onCameraActivated(index)
                }
                SettingLabel { text: page.lan("VL10145", "分辨率：") }
                SettingComboBox {
                    id: resolutionBox
                    objectName: "resolutionBox"
                    width: 200
                    model: impl.resolutionList
                    onActivated: {
                        impl.onResolutionActivated(index)
                        impl.setCurResolutionText(textAt(index))
                    }
                }
                SettingLabel { visible: impl.videoInputEnable; text: page.lan("VL10424", "视频输入设备：") }
                SettingComboBox {
                    id: inputBox
                    objectName: "inputBox"
                    visible: impl.videoInputEnable
                    width: 200
                    model: impl.videoInputList
                    onActivated: impl.onVideoInputDeviceActivated(index)
                }
                SettingCheckBox {
                    id: infoBox
                    objectName: "infoBox"
                    text: page.lan("VL10621", "显示视频信息")
                    onClicked: impl.onShowVideoInfoChanged(checked)
                }
                Item {
                    id: moreHeader
                    objectName: "videoMoreItem"
                    visible: impl.moreSetEnable
                    width: 80
                    height: 24
                    Row {
                        spacing: 4
                        anchors.verticalCenter: parent.verticalCenter
                        SettingLabel { text: page.lan("VL10547", "更多") }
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
                        onClicked: page.expanded = !page.expanded
                    }
                }
                Item {
                    objectName: "videoMoreContent"
                    width: 200
                    clip: true
                    visible: impl.moreSetEnable
                    height: page.expanded ? moreColumn.implicitHeight : 0
                    Behavior on height { NumberAnimation { duration: 500 } }
                    Column {
                        id: moreColumn
                        spacing: 8
                        SettingLabel { text: page.lan("VL10554", "视频编码") }
                        SettingComboBox {
                            id: codecBox
                            objectName: "codecBox"
                            width: 200
                            model: impl.videoEncodeList
                            onActivated: impl.onVideoEncoderActivated(index)
                        }
                        SettingLabel {
                            text: page.lan("VL10555", "视频帧率") + "  " + Math.round(framerateSlider.value) + " fps"
                        }
                        Slider {
                            id: framerateSlider
                            objectName: "framerateSlider"
                            width: 200
                            minimumValue: impl.videoFramerateMin
                            maximumValue: impl.videoFramerateMax
                            stepSize: impl.videoFramerateStep
                            style: Styles.VlSliderStyle {}
                            onValueChanged: if (pressed || activeFocus) impl.onVideoFramerateChanged(Math.round(value))
                        }
                        SettingLabel {
                            text: page.lan("VL10583", "视频码率") + "  " + Math.round(bitrateSlider.value) + " kbps"
                        }
                        Slider {
                            id: bitrateSlider
                            objectName: "bitrateSlider"
                            width: 200
                            minimumValue: impl.videoBitrateMin
                            maximumValue: impl.videoBitrateMax
                            stepSize: impl.videoBitrateStep
                            style: Styles.VlSliderStyle {}
                            onValueChanged: if (pressed || activeFocus) impl.onVideoBitrateChanged(Math.round(value))
                        }
                        SettingCheckBox {
                            id: lockBox
                            objectName: "lockBox"
                            text: page.lan("VL10033", "锁定码率")
                            onClicked: impl.setLockBitrate(checked)
                        }
                    }
                }
            }
            Item {
                width: 261
                height: 221
                Rectangle {
                    id: previewArea
                    objectName: "previewArea"
                    visible: !impl.r7ZoomEnable
                    anchors.fill: parent
                    anchors.margins: 10
                    color: "black"
                    Image {
                        id: previewImage
                        objectName: "previewImage"
                        anchors.centerIn: parent
                        cache: false
                        width: page.preview.randerWidth
                        height: page.preview.randerHeight
                    }
                }
                R7VideoSetCom {
                    id: zoomCom
                    objectName: "zoomCom"
                    visible: impl.r7ZoomEnable
                    width: page.zoom.width
                    height: page.zoom.height + 37
                    onMask_xChanged: if (page.zoom.maskX !== mask_x) page.zoom.setMaskX(mask_x)
                    onMask_yChanged: if (page.zoom.maskY !== mask_y) page.zoom.setMaskY(mask_y)
                    onMask_widthChanged: if (page.zoom.maskWidth !== mask_width) page.zoom.setMaskWidth(mask_width)
                    onMask_heightChanged: if (page.zoom.maskHeight !== mask_height) page.zoom.setMaskHeight(mask_height)
                    onMask_zoomChanged: if (page.zoom.maskZoom !== mask_zoom) page.zoom.setMaskZoom(mask_zoom)
                }
            }
        }
    }
}
