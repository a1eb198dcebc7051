// A drop-down list of the schedule windows, in the looks of the style
// table's combo box group. Entries are plain texts, or the textRole of a
// model's rows.
import QtQuick 2.15
import QtQuick.Controls 2.15
import Globle 1.0

ComboBox {
    id: control

    readonly property var styles: O_Style.styles.VlComboBoxStyle
    function val(name, def) {
        return (styles !== undefined && styles[name] !== undefined) ? styles[name] : def
    }
    readonly property color textColor: control.enabled ? control.val("textColor", "#333333") : "#a8a8a8"

    implicitHeight: 30
    leftPadding: 8
    rightPadding: 24
    font.family: GlobalStyle.gFontFamily
    font.pointSize: TF.pi2Po(control.val("fontSize", 14))

    background: Rectangle {
        implicitWidth: 120
        implicitHeight: 30
        radius: control.val("bkRadius", 0)
        color: control.hovered ? control.val("bkHoverColor", "white") : control.val("bkColor", "white")
        border.width: control.val("bkBorderWidth", 1)
        border.color: control.hovered || control.activeFocus || control.popup.visible
                      ? control.val("bkBorderHoverColor", "#00aeff") : control.val("bkBorderColor", "#c2c2c2")
    }
    contentItem: Text {
        text: control.displayText
        font: control.font
        color: control.textColor
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
    }
    // A small downward chevron.
    indicator: Canvas {
        x: control.width - width - 8
        y: (control.height - height) / 2
        width: 10
        height: 6
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.strokeStyle = "#999999"
            ctx.lineWidth = 1.5
            ctx.beginPath()
            ctx.moveTo(1, 1)
            ctx.lineTo(width / 2, height - 1)
            ctx.lineTo(width - 1, 1)
            ctx.stroke()
        }
    }
    delegate: ItemDelegate {
        width: control.popup.width - control.popup.leftPadding - control.popup.rightPadding
        height: 26
        leftPadding: 8
        highlighted: control.highlightedIndex === index
        contentItem: Text {
            text: control.textRole ? (Array.isArray(control.model) ? modelData[control.textRole] : model[control.textRole])
                                   : modelData
            font: control.font
            color: control.val("textColor", "#333333")
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
        background: Rectangle {
            color: highlighted || hovered ? control.val("itemSElectColor", "#ddf2fb") : control.val("itemBkColor", "white")
        }
    }
    popup: Popup {
        y: control.height
        width: Math.max(control.width, 80)
        implicitHeight: Math.min(contentItem.implicitHeight + topPadding + bottomPadding, control.val("maxPopupHeight", 300))
        padding: 1
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: control.popup.visible ? control.delegateModel : null
            currentIndex: control.highlightedIndex
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { width: 5 }
        }
        background: Rectangle {
            color: control.val("menuFrameColor", "white")
            border.color: control.val("menuFrameborderColor", "#c2c2c2")
            radius: control.val("frameRadius", 0)
        }
    }
}
