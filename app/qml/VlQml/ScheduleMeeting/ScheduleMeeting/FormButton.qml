// A button of the schedule windows, in the looks of the style table's
// normal button group, or its confirm group for the main action.
import QtQuick 2.15
import QtQuick.Controls 2.15
import Globle 1.0
import Styles 1.0 as Styles

Button {
    id: control

    property bool confirm: false
    readonly property QtObject look: control.confirm ? confirmLook : normalLook

    Styles.VlNormalButtonStyleEx { id: normalLook }
    Styles.VlConfirmButtonStyleEx { id: confirmLook }

    implicitWidth: Math.max(100, contentItem.implicitWidth + 24)
    implicitHeight: 30
    padding: 0
    font.family: GlobalStyle.gFontFamily
    font.pointSize: TF.pi2Po(control.look.fontSize)
    background: Rectangle {
        radius: control.look.bkRadius
        border.width: control.activeFocus ? Math.max(1, control.look.bkBorderWidth) : control.look.bkBorderWidth
        color: control.look.bkColor(control.enabled, control.down, control.hovered, control.checked)
        border.color: control.activeFocus && control.enabled
                      ? "#008bcc" : control.look.borderColor(control.enabled, control.down, control.hovered, control.checked)
    }
    contentItem: Text {
        leftPadding: 12
        rightPadding: 12
        text: control.text
        font: control.font
        color: control.look.textColorOf(control.enabled, control.down, control.hovered, control.checked)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
    }
}
