import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4

ScrollViewStyle {
    id: root
    property var styles: O_Style.styles.VlScrollViewStyleEx
    function val(name, def) {
        return (styles !== undefined && styles[name] !== undefined) ? styles[name] : def
    }
    transientScrollBars: false
    incrementControl: Item {}
    decrementControl: Item {}
    frame: Rectangle {
        color: "transparent"
        border.color: root.val("frameColor", "transparent")
    }
    scrollBarBackground: Rectangle {
        implicitWidth: 8
        implicitHeight: 8
        color: styleData.hovered ? root.val("scrollBarBkHoverColor", "transparent") : root.val("scrollBarBkColor", "transparent")
        border.color: styleData.hovered ? root.val("scrollBarBorderHoverColor", "transparent") : root.val("scrollBarBorderColor", "transparent")
    }
    handle: Rectangle {
        implicitWidth: 8
        implicitHeight: 8
        radius: 4
        color: styleData.pressed ? root.val("scrollBarHanderPressedColor", "#a8a8a8")
             : styleData.hovered ? root.val("scrollBarHanderHoverColor", "#bfbfbf") : root.val("scrollBarHanderColor", "#d8d8d8")
    }
}
