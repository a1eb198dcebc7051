import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import Globle 1.0

// Button look by state: disabled, pressed, hovered, checked, normal.
ButtonStyle {
    id: root
    property var styles: O_Style.styles.VlNormalButtonStyle
    function val(name, def) {
        return (styles !== undefined && styles[name] !== undefined) ? styles[name] : def
    }
    property color bkNormalColor: val("bkNormalColor", "white")
    property color bkHoverColor: val("bkHoverColor", bkNormalColor)
    property color bkPressedColor: val("bkPressedColor", bkHoverColor)
    property color bkCheckedColor: val("bkCheckedColor", bkPressedColor)
    property color disableColor: val("disableColor", "#E1E1E1")
    property int bkBorderWidth: val("bkBorderWidth", 0)
    property color bkBorderColor: val("bkBorderColor", "transparent")
    property color bkBorderHoverColor: val("bkBorderHoverColor", bkBorderColor)
    property color bkBorderPressedColor: val("bkBorderPressedColor", bkBorderColor)
    property color bkBorderCheckedColor: val("bkBorderCheckedColor", bkBorderColor)
    property color bkBorderDisableColor: val("bkBorderDisableColor", bkBorderColor)
    property real fontSize: val("fontSize", 12)
    property color textColor: val("textColor", "black")
    property color textHoverColor: val("textHoverColor", textColor)
    property color textPressedColor: val("textPressedColor", textColor)
    property color textCheckedColor: val("textCheckedColor", textColor)
    property color textDisableColor: val("textDisableColor", "#a8a8a8")
    property real bkRadius: val("bkRadius", 0)
    property string verAlignment: val("verAlignment", "vCenter")
    property string horAlignment: val("horAlignment", "hCenter")

    function pick(c, disabled, pressed, hovered, checked, normal) {
        if (!c.enabled) return disabled
        if (c.pressed) return pressed
        if (c.hovered) return hovered
        if (c.checkable && c.checked) return checked
        return normal
    }

    background: Rectangle {
        implicitWidth: 100
        implicitHeight: 30
        radius: root.bkRadius
        border.width: root.bkBorderWidth
        color: root.pick(control, root.disableColor, root.bkPressedColor, root.bkHoverColor, root.bkCheckedColor, root.bkNormalColor)
        border.color: root.pick(control, root.bkBorderDisableColor, root.bkBorderPressedColor, root.bkBorderHoverColor,
                                root.bkBorderCheckedColor, root.bkBorderColor)
    }
    label: Text {
        text: control.text
        font.family: GlobalStyle.gFontFamily
        font.pointSize: TF.pi2Po(root.fontSize)
        elide: Text.ElideRight
        horizontalAlignment: root.horAlignment === "left" ? Text.AlignLeft : (root.horAlignment === "right" ? Text.AlignRight : Text.AlignHCenter)
        verticalAlignment: root.verAlignment === "top" ? Text.AlignTop : (root.verAlignment === "bottom" ? Text.AlignBottom : Text.AlignVCenter)
        color: root.pick(control, root.textDisableColor, root.textPressedColor, root.textHoverColor, root.textCheckedColor, root.textColor)
    }
}
