// A radio button of the schedule windows, in the looks of the style table's
// radio button group.
import QtQuick 2.15
import QtQuick.Controls 2.15
import Globle 1.0

RadioButton {
    id: control

    readonly property var styles: O_Style.styles.VlRadioButtonStyle
    function val(name, def) {
        return (styles !== undefined && styles[name] !== undefined) ? styles[name] : def
    }

    padding: 2
    // The text starts after the indicator and the gap.
    leftPadding: 2 + indicator.width + spacing
    // As wide as its text, which is therefore never cut.
    implicitWidth: Math.ceil(contentItem.implicitWidth) + leftPadding + rightPadding
    spacing: control.val("textLeftMargin", 6)
    font.family: GlobalStyle.gFontFamily
    font.pointSize: TF.pi2Po(control.val("fontSize", 14))
    indicator: Rectangle {
        x: 2
        y: (control.height - height) / 2
        implicitWidth: 16
        implicitHeight: 16
        radius: 8
        color: control.hovered ? control.val("indicatorOutHoverColor", "white") : control.val("indicatorOutColor", "white")
        border.color: control.checked || control.hovered || control.activeFocus
                      ? control.val("indicatorCheckBorderColor", "#00aeff") : control.val("indicatorBorderColor", "#c2c2c2")
        Rectangle {
            anchors.centerIn: parent
            width: 8
            height: 8
            radius: 4
            visible: control.checked
            color: control.hovered ? control.val("indicatorInCheckedHoverColor", "#66ceff")
                                   : control.val("indicatorInCheckedNormalColor", "#00aeff")
        }
    }
    contentItem: Text {
        text: control.text
        font: control.font
        color: control.enabled ? control.val("textColor", "#333333") : "#a8a8a8"
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
    }
}
