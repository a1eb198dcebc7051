import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import Globle 1.0

TextFieldStyle {
    id: root
    property var styles: O_Style.styles.VlTextFieldStyle
    function val(name, def) {
        return (styles !== undefined && styles[name] !== undefined) ? styles[name] : def
    }
    property int borderWidth: val("borderWidth", 1)
    property color borderColorNormal: val("borderColorNormal", "#c2c2c2")
    property color borderColorHover: val("borderColorHover", borderColorNormal)
    property color bkColor: val("bkColor", "white")
    property real bkRadius: val("bkRadius", 0)
    property real fontSize: val("fontSize", 14)

    font.family: GlobalStyle.gFontFamily
    font.pointSize: TF.pi2Po(fontSize)
    textColor: control.enabled ? val("textColor", "black") : val("textDisableColor", "#a8a8a8")
    passwordCharacter: val("passwordCharacter", "\u25cf")
    placeholderTextColor: val("placeholderTextColor", "#bfbfbf")
    selectionColor: val("selectionColor", "#00aeff")
    selectedTextColor: val("selectedTextColor", "white")
    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 30
        radius: root.bkRadius
        color: root.bkColor
        border.width: root.borderWidth
        border.color: (control.hovered || control.activeFocus) ? root.borderColorHover : root.borderColorNormal
    }
}
