// A text field of the schedule windows, in the looks of the style table's
// text field group.
import QtQuick 2.15
import QtQuick.Controls 2.15
import Globle 1.0

TextField {
    id: control

    readonly property var styles: O_Style.styles.VlTextFieldStyle
    function val(name, def) {
        return (styles !== undefined && styles[name] !== undefined) ? styles[name] : def
    }

    implicitHeight: 30
    leftPadding: 8
    rightPadding: 8
    topPadding: 0
    bottomPadding: 0
    verticalAlignment: TextInput.AlignVCenter
    font.family: GlobalStyle.gFontFamily
    font.pointSize: TF.pi2Po(control.val("fontSize", 14))
    color: control.enabled ? control.val("textColor", "#333333") : control.val("textDisableColor", "#a8a8a8")
    placeholderTextColor: control.val("placeholderTextColor", "#bfbfbf")
    selectionColor: control.val("selectionColor", "#00aeff")
    selectedTextColor: control.val("selectedTextColor", "white")
    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 30
        radius: control.val("bkRadius", 0)
        color: control.val("bkColor", "white")
        border.width: control.val("borderWidth", 1)
        border.color: control.hovered || control.activeFocus ? control.val("borderColorHover", "#00aeff")
                                                             : control.val("borderColorNormal", "#c2c2c2")
    }
}
