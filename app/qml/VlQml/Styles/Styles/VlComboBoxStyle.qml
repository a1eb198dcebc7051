import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import Globle 1.0

ComboBoxStyle {
    id: root
    property var styles: O_Style.styles.VlComboBoxStyle
    function val(name, def) {
        return (styles !== undefined && styles[name] !== undefined) ? styles[name] : def
    }
    property real maxPopupHeight: val("maxPopupHeight", 300)
    font.family: GlobalStyle.gFontFamily
    font.pointSize: TF.pi2Po(val("fontSize", 14))
    textColor: val("textColor", "black")
    background: Rectangle {
        implicitWidth: 120
        implicitHeight: 30
        radius: root.val("bkRadius", 0)
        border.width: root.val("bkBorderWidth", 1)
        border.color: control.hovered ? root.val("bkBorderHoverColor", "#00aeff") : root.val("bkBorderColor", "#c2c2c2")
        color: control.hovered ? root.val("bkHoverColor", "white") : root.val("bkColor", "white")
    }
    __dropDownStyle: MenuStyle {
        __maxPopupHeight: root.maxPopupHeight
        font: root.font
        frame: Rectangle {
            color: root.val("menuFrameColor", "white")
            border.color: root.val("menuFrameborderColor", "#c2c2c2")
            radius: root.val("frameRadius", 0)
        }
        itemDelegate.background: Rectangle {
            color: !styleData.enabled ? root.val("itemDisableColor", "#f5f5f5")
                 : styleData.selected ? root.val("itemSElectColor", "#ddf2fb") : root.val("itemBkColor", "white")
            opacity: styleData.selected ? root.val("itemSelectOpacity", 1) : 1
        }
        itemDelegate.label: Text {
            text: styleData.text
            font: root.font
            color: root.val("textColor", "black")
        }
    }
}
