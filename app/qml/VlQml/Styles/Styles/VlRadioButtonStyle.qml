import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import Globle 1.0

RadioButtonStyle {
    id: root
    property var styles: O_Style.styles.VlRadioButtonStyle
    function val(name, def) {
        return (styles !== undefined && styles[name] !== undefined) ? styles[name] : def
    }
    spacing: val("textLeftMargin", 6)
    background: Rectangle {
        radius: root.val("bkRadius", 0)
        color: control.hovered ? root.val("bkHoverColor", "transparent") : root.val("bkColor", "transparent")
    }
    indicator: Rectangle {
        implicitWidth: 16
        implicitHeight: 16
        radius: 8
        border.color: control.checked ? root.val("indicatorCheckBorderColor", "#00aeff") : root.val("indicatorBorderColor", "#c2c2c2")
        color: control.checked ? (control.hovered ? root.val("indicatorOutCheckedHoverColor", "white") : root.val("indicatorOutCheckedNormalColor", "white"))
             : (control.hovered ? root.val("indicatorOutHoverColor", "white") : root.val("indicatorOutColor", "white"))
        Rectangle {
            anchors.centerIn: parent
            width: 8
            height: 8
            radius: 4
            color: control.checked ? (control.hovered ? root.val("indicatorInCheckedHoverColor", "#66ceff") : root.val("indicatorInCheckedNormalColor", "#00aeff"))
                 : (control.hovered ? root.val("indicatorInHoverColor", "transparent") : root.val("indicatorInColor", "transparent"))
        }
    }
    label: Text {
        text: control.text
        font.family: GlobalStyle.gFontFamily
        font.pointSize: TF.pi2Po(root.val("fontSize", 14))
        color: root.val("textColor", "black")
    }
}
