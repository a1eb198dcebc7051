import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import Globle 1.0

MenuStyle {
    id: root
    property var styles: O_Style.styles.VlMenuStyleEx
    function val(name, def) {
        return (styles !== undefined && styles[name] !== undefined) ? styles[name] : def
    }
    property real maxPopupHeight: val("maxPopupHeight", 600)
    font.family: GlobalStyle.gFontFamily
    font.pointSize: TF.pi2Po(val("labelFontSize", 14))
    frame: Rectangle {
        color: root.val("bkColor", "white")
        border.color: root.val("borderColor", "#bfbfbf")
    }
    itemDelegate.background: Rectangle {
        color: styleData.pressed ? root.val("pressedBkColor", "#3daee9") : styleData.selected ? root.val("selectedBkColor", "#ddf2fb") : "transparent"
        border.color: styleData.pressed ? root.val("pressedBkBorderColor", "transparent")
                    : styleData.selected ? root.val("selectedBkBorderColor", "transparent") : "transparent"
    }
    itemDelegate.label: Text {
        leftPadding: root.val("labelLeftMargin", 12)
        rightPadding: root.val("labelRightMargin", 12)
        topPadding: root.val("labelUpPadding", 4)
        bottomPadding: root.val("labelDownPadding", 4)
        text: styleData.text
        font: root.font
        color: !styleData.enabled ? root.val("disableLabelColor", "#a8a8a8") : styleData.pressed ? root.val("pressedLabelColor", "white")
             : styleData.selected ? root.val("selectLabelColor", "black") : root.val("labelColor", "black")
    }
}
