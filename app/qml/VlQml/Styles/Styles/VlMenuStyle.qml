import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import Globle 1.0

MenuStyle {
    id: root
    property var styles: O_Style.styles.VlMenuStyle
    function val(name, def) {
        return (styles !== undefined && styles[name] !== undefined) ? styles[name] : def
    }
    property real fontSize: val("fontSize", 14)
    font.family: GlobalStyle.gFontFamily
    font.pointSize: TF.pi2Po(fontSize)
    frame: Rectangle {
        color: root.val("frameBkColor", "white")
        border.color: root.val("frameBorderColor", "#bfbfbf")
        radius: root.val("frameRadius", 0)
    }
    itemDelegate.background: Rectangle {
        radius: root.val("itemRadius", 0)
        border.color: root.val("itemBorderColor", "transparent")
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
