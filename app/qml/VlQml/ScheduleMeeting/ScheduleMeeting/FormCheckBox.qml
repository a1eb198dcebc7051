// A check box of the schedule windows, in the looks of the style table's
// check box group.
import QtQuick 2.15
import QtQuick.Controls 2.15
import Globle 1.0

CheckBox {
    id: control

    readonly property var styles: O_Style.styles.VlCheckBoxStyle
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
        radius: control.val("bkRadius", 2)
        color: control.checked ? (control.hovered ? control.val("indicatorCheckedHoverColor", "#66ceff")
                                                  : control.val("indicatorCheckedNormalColor", "#00aeff"))
                               : "white"
        border.color: control.checked ? color
                                      : control.hovered || control.activeFocus ? control.val("indicatorHoverColor", "#00aeff")
                                                                               : control.val("indicatorNormalColor", "#c2c2c2")
        Image {
            anchors.centerIn: parent
            width: 14
            height: 14
            visible: control.checked
            source: control.val("checkIconUrl", "")
        }
    }
    contentItem: Text {
        text: control.text
        font: control.font
        color: control.enabled ? control.val("textColor", "#333333") : control.val("disableTextColor", "#a8a8a8")
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
    }
}
