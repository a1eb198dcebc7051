import QtQuick 2.15
import QtQuick.Controls 2.15
import Styles 1.0 as Styles
import Globle 1.0

// A label with an icon before its text.
AbstractButton {
    id: root
    property QtObject style: Styles.VlIconLabelStyle {}
    property bool enableUnderline: false
    hoverEnabled: true
    padding: 0
    background: Rectangle {
        color: root.style.bkColor
    }
    contentItem: Row {
        spacing: root.style.textLeftMargin
        Image {
            anchors.verticalCenter: parent.verticalCenter
            source: root.style.iconUrl
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: GlobalStyle.gFontFamily
            font.pointSize: TF.pi2Po(root.style.fontSize)
            font.underline: root.enableUnderline && root.hovered
            color: root.style.textColor
        }
    }
}
