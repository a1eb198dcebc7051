// Content of the recurrence settings window: the frequency list, the page of
// the chosen frequency, the rule's summary for the start date, OK and Cancel.
import QtQuick 2.15
import Globle 1.0
import VlImpl 1.0

Item {
    id: root

    property var rule: null
    property var startDate: new Date()
    // The meeting recurs already (no weekday is preselected then).
    property bool recurs: false
    readonly property var pageComponents: [dayPage, weekPage, monthPage, yearPage]
    readonly property string summary: TF.returnRecRoluStr(root.rule, root.startDate)
    property alias freqBox: freqBox
    property alias page: pageLoader.item
    property alias okButton: okButton
    property alias cancelButton: cancelButton

    signal signalDone(var rule)
    signal signalCancel()

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }
    function showFreq(freq) {
        var index = freq >= 0 && freq < root.pageComponents.length ? freq : 0
        freqBox.currentIndex = index
        pageLoader.sourceComponent = root.pageComponents[index]
    }

    Component.onCompleted: root.showFreq(root.rule ? root.rule.freq : MeetingRepeatInfo.DAILY)

    // An opaque page: the window's shadow falls around it, not under each text.
    Rectangle {
        anchors.fill: parent
        color: GlobalStyle.gBkColor
    }

    // The rule's settings from the top; OK and Cancel keep the bottom, and
    // the settings never reach down to them.
    Column {
        id: body
        objectName: "recurringBody"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.topMargin: 16
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        spacing: 10

        Row {
            spacing: 8
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.lan("VL00867", "频率:")
                textFormat: Text.PlainText
                font.family: GlobalStyle.gFontFamily
                font.pointSize: TF.pi2Po(14)
                color: "#333333"
            }
            FormComboBox {
                id: freqBox
                objectName: "freqBox"
                width: 140
                model: [root.lan("VL00869", "每天"), root.lan("VL00870", "每周"), root.lan("VL00871", "每月"),
                    root.lan("VL00872", "每年")]
                onActivated: root.showFreq(index)
            }
        }

        Loader {
            id: pageLoader
            objectName: "freqPage"
            width: parent.width
        }

        Text {
            objectName: "summary"
            width: parent.width
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            text: root.lan("VL00898", "总结：") + root.summary
            textFormat: Text.PlainText
            font.family: GlobalStyle.gFontFamily
            font.pointSize: TF.pi2Po(13)
            color: "#666666"
        }
    }

    Row {
        id: buttons
        objectName: "recurringButtons"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 20
        anchors.bottomMargin: 14
        spacing: 12
        FormButton {
            id: okButton
            objectName: "recurringOk"
            confirm: true
            text: root.lan("VL10372", "确定")
            onClicked: root.signalDone(root.rule)
        }
        FormButton {
            id: cancelButton
            objectName: "recurringCancel"
            text: root.lan("VL10170", "取消")
            onClicked: root.signalCancel()
        }
    }

    Component {
        id: dayPage
        RecurringSettingDay { rule: root.rule; startDate: root.startDate; recurs: root.recurs }
    }
    Component {
        id: weekPage
        RecurringSettingWeek { rule: root.rule; startDate: root.startDate; recurs: root.recurs }
    }
    Component {
        id: monthPage
        RecurringSettingMonth { rule: root.rule; startDate: root.startDate; recurs: root.recurs }
    }
    Component {
        id: yearPage
        RecurringSettingYear { rule: root.rule; startDate: root.startDate; recurs: root.recurs }
    }
}
