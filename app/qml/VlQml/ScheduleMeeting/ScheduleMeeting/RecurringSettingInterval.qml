// "Every n units" of a recurrence page: n from 1 to 30, the unit singular for 1.
import QtQuick 2.15
import Globle 1.0

Row {
    id: root

    property var rule: null
    property string singular
    property string plural
    property alias intervalBox: box
    readonly property string unitText: root.rule && root.rule.interval === 1 ? root.singular : root.plural

    spacing: 8

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: O_VlLan.lanValue(O_VlLan.curLanIndex, "VL00868", "每")
        textFormat: Text.PlainText
        font.family: GlobalStyle.gFontFamily
        font.pointSize: TF.pi2Po(14)
        color: "#333333"
    }
    FormComboBox {
        id: box
        objectName: "intervalBox"
        width: 72
        model: {
            var values = []
            for (var n = 1; n <= 30; ++n)
                values.push(n)
            return values
        }
        currentIndex: root.rule ? Math.max(0, Math.min(29, root.rule.interval - 1)) : 0
        onActivated: {
            if (root.rule)
                root.rule.interval = index + 1
        }
    }
    Text {
        objectName: "intervalUnit"
        anchors.verticalCenter: parent.verticalCenter
        text: root.unitText
        textFormat: Text.PlainText
        font.family: GlobalStyle.gFontFamily
        font.pointSize: TF.pi2Po(14)
        color: "#333333"
    }
}
