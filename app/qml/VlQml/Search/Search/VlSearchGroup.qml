// One group of search results: at most five rows until "show more" is
// chosen, and a line for no results once the search has ended.
import QtQuick 2.15
import QtQuick.Controls 2.15

Column {
    id: root

    property string titleKey
    property string titleText
    property var model: null
    property Component rowDelegate
    property bool searching: false
    property bool expanded: false
    readonly property int total: root.model && root.model.count !== undefined ? root.model.count : 0
    readonly property int shown: root.expanded ? root.total : Math.min(root.total, 5)

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }

    // A cleared result starts again at five rows.
    onTotalChanged: if (root.total === 0) root.expanded = false

    spacing: 4

    Text {
        objectName: "groupTitle"
        leftPadding: 10
        text: root.lan(root.titleKey, root.titleText)
        font.bold: true
    }
    Repeater {
        id: rows
        objectName: "groupRows"
        model: root.model
        delegate: Loader {
            objectName: "groupRow"
            width: root.width
            active: index < root.shown
            visible: active
            sourceComponent: root.rowDelegate
            property var rowData: model
            property int rowIndex: index
        }
    }
    Text {
        objectName: "groupMore"
        leftPadding: 10
        visible: !root.expanded && root.total > 5
        color: "#00a0e9"
        text: root.lan("VL00936", "查看更多")
        MouseArea {
            anchors.fill: parent
            onClicked: root.expanded = true
        }
    }
    Text {
        objectName: "groupNoMore"
        leftPadding: 10
        visible: root.expanded && root.total > 5
        color: "#999999"
        text: root.lan("VL00938", "没有更多了")
    }
    Text {
        objectName: "groupEmpty"
        leftPadding: 10
        visible: root.total === 0 && !root.searching
        color: "#999999"
        text: root.lan("VL00937", "无搜索结果")
    }
}
