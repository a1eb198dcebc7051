import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import Globle 1.0

VlScrollViewStyle {
    id: root
    styles: O_Style.styles.VlTextAreaStyle
    property real fontSize: val("fontSize", 14)
    property color placeholderTextColor: val("placeholderTextColor", "#bfbfbf")
    property real textMargin: 4
    property color textColor: val("textColor", "black")
    property color selectionColor: val("selectionColor", "#00aeff")
    property color selectedTextColor: val("selectedTextColor", "white")
    property color backgroundColor: val("bkColor", "white")
    property font font: Qt.font({ "family": GlobalStyle.gFontFamily, "pointSize": TF.pi2Po(fontSize) })
    property int renderType: Text.QtRendering
    frame: Rectangle {
        color: control.enabled ? root.val("bkColor", "white") : root.val("bkDisableColor", "#f5f5f5")
        border.width: root.val("frameWidth", 1)
        border.color: control.activeFocus ? root.val("frameFocusColor", "#00aeff") : root.val("frameColor", "#c2c2c2")
    }
}
