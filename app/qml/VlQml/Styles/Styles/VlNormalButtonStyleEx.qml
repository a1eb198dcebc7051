import QtQuick 2.15

// The button values as plain properties, for controls drawn by hand.
QtObject {
    id: root
    property var styles: O_Style.styles.VlNormalButtonStyle
    function val(name, def) {
        return (styles !== undefined && styles[name] !== undefined) ? styles[name] : def
    }
    property color bkNormalColor: val("bkNormalColor", "white")
    property color bkHoverColor: val("bkHoverColor", bkNormalColor)
    property color bkPressedColor: val("bkPressedColor", bkHoverColor)
    property color bkEndColor: val("bkEndColor", bkNormalColor)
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

    // By state: disabled, pressed, hovered, checked, normal.
    function bkColor(enabled, pressed, hovered, checked) {
        return !enabled ? disableColor : pressed ? bkPressedColor : hovered ? bkHoverColor : checked ? bkCheckedColor : bkNormalColor
    }
    function borderColor(enabled, pressed, hovered, checked) {
        return !enabled ? bkBorderDisableColor : pressed ? bkBorderPressedColor : hovered ? bkBorderHoverColor
                        : checked ? bkBorderCheckedColor : bkBorderColor
    }
    function textColorOf(enabled, pressed, hovered, checked) {
        return !enabled ? textDisableColor : pressed ? textPressedColor : hovered ? textHoverColor : checked ? textCheckedColor : textColor
    }
}
