// The call-in page: the meeting's dial-in numbers per country, and in a
// meeting its room and participant numbers. Server texts are plain text.
import QtQuick 2.15
import QtQuick.Controls 1.4
import Controls 1.0
import Globle 1.0
import Styles 1.0 as Styles
import VlImpl 1.0

SettingPage {
    id: page
    objectName: "PhoneCallContent"
    pageKey: "PhoneCallContent"
    property alias impl: impl
    property alias countryBox: countryBox
    property alias numberList: numberList
    property alias busyOverlay: busyOverlay
    readonly property bool inMeeting: typeof O_vlMeetingStatus !== "undefined" && O_vlMeetingStatus !== null
                                      && O_vlMeetingStatus.isInMeeting
    property var numberModel: null

    PhoneCallImpl {
        id: impl
        onLoadingChanged: if (!impl.loading) page.pickNumbers()
    }
    Component.onCompleted: impl.loadMeetingPhone()

    function pickNumbers() { numberModel = impl.phoneModelByCountry(countryBox.currentText) }
    function load() {}
    function save() { return true }
    function reset() { return true }

    VlContent {
        anchors.fill: parent

        ComboBox {
            id: countryBox
            objectName: "countryBox"
            anchors.top: parent.top
            anchors.topMargin: 54
            anchors.horizontalCenter: parent.horizontalCenter
            width: 162
            height: 35
            model: impl.countryModel()
            textRole: "countryName"
            // The shared box with this page's own text, border and corners.
            style: Styles.VlComboBoxStyle {
                styles: Object.assign({}, O_Style.styles.VlComboBoxStyle, {
                    textColor: "#666666",
                    bkBorderColor: "#c9c9c9",
                    bkRadius: 5,
                    fontSize: 14
                })
            }
            onCurrentTextChanged: page.pickNumbers()
            onCountChanged: page.pickNumbers()
        }

        Row {
            id: numbersRow
            anchors.top: countryBox.bottom
            anchors.topMargin: 30
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 0
            SettingLabel {
                width: 50
                color: "#666666"
                text: page.lan("VL00915", "拨打：")
            }
            Column {
                id: numberList
                objectName: "numberList"
                width: 180
                spacing: 6
                Repeater {
                    model: page.numberModel
                    delegate: TextEdit {
                        objectName: "phoneNum"
                        width: 180
                        readOnly: true
                        selectByMouse: true
                        textFormat: TextEdit.PlainText
                        text: model.phoneNum
                        color: "#666666"
                        selectionColor: "#3399ff"
                        selectedTextColor: "white"
                        font.family: GlobalStyle.gFontFamily
                        font.pointSize: TF.pi2Po(14)
                    }
                }
            }
        }

        Column {
            objectName: "meetingRows"
            visible: page.inMeeting
            anchors.top: numbersRow.bottom
            anchors.topMargin: 38
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 38 - 20
            Row {
                spacing: 6
                SettingLabel { color: "#666666"; text: page.lan("VL10077", "会议室号：") }
                TextEdit {
                    objectName: "roomNo"
                    readOnly: true
                    selectByMouse: true
                    textFormat: TextEdit.PlainText
                    text: page.inMeeting ? O_vlMeetingStatus.curRoomNo : ""
                    color: "#666666"
                    selectionColor: "#3399ff"
                    selectedTextColor: "white"
                    font.family: GlobalStyle.gFontFamily
                    font.pointSize: TF.pi2Po(14)
                }
            }
            Row {
                spacing: 6
                SettingLabel { color: "#666666"; text: page.lan("VL00956", "参会者号：") }
                TextEdit {
                    objectName: "accessId"
                    readOnly: true
                    selectByMouse: true
                    textFormat: TextEdit.PlainText
                    // 0: the server gave this participant no number to dial in with.
                    text: page.inMeeting && O_vlMeetingStatus.meetingAccessId > 0
                          ? String(O_vlMeetingStatus.meetingAccessId) : ""
                    color: "#666666"
                    selectionColor: "#3399ff"
                    selectedTextColor: "white"
                    font.family: GlobalStyle.gFontFamily
                    font.pointSize: TF.pi2Po(14)
                }
            }
        }
    }

    Rectangle {
        id: busyOverlay
        objectName: "phoneBusyOverlay"
        anchors.fill: parent
        visible: impl.loading
        color: impl.loading ? "silver" : "transparent"
        opacity: 0.6
        Behavior on color { ColorAnimation { duration: 200 } }
        BusyIndicator {
            anchors.centerIn: parent
            running: impl.loading
            style: Styles.VlBusyIndicatorStyle {}
        }
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
        }
    }
}
