import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import Globle 1.0

CheckBoxStyle {
    id: root
    property var styles: O_Style.styles.VlCheckBoxStyle
    function val(name, def) {
        return (styles !== undefined && styles[name] !== undefined) ? styles[name] : def
    }
    spacing: val("textLeftMargin", 6)
    background: Rectangle {
        color: control.hovered ? root.val("bkHoverColor", "transparent") : root.val("bkColor", "transparent")
        opacity: root.val("bkOpacity", 1)
    }
    indicator: Rectangle {
        implicitWidth: 16
        implicitHeight: 16
        radius: root.val("bkRadius", 2)
        color: control.checked ? (control.hovered ? root.val("indicatorCheckedHoverColor", "#66ceff") : root.val("indicatorCheckedNormalColor", "#00aeff")) : "white"
        border.color: control.hovered ? root.val("indicatorHoverColor", "#00aeff") : root.val("indicatorNormalColor", "#c2c2c2")
        Image {
            anchors.centerIn: parent
            visible: control.checked
            source: root.val("checkIconUrl", "")
        }
    }
    label: Text {
        text: control.text
        font.family: GlobalStyle.gFontFamily
        font.pointSize: TF.pi2Po(root.val("fontSize", 14))
        color: control.enabled ? root.val("textColor", "black") : root.val("disableTextColor", "#a8a8a8")
    }
}
