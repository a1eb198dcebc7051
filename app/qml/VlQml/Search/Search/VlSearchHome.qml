// The search panel while the key is empty: the user's recent searches, and
// what the search looks through.
import QtQuick 2.15
import QtQuick.Controls 2.15

Rectangle {
    id: root

    property var searchMgr: typeof O_SearchMgr !== "undefined" ? O_SearchMgr : null
    readonly property var history: root.searchMgr ? root.searchMgr.getSearchHistoricalImpl() : null
    readonly property var historyModel: root.history ? root.history.getSearchHistoricalModel() : null
    readonly property int historyCount: root.historyModel ? root.historyModel.count : 0

    // A recent search was chosen: its text goes into the search box.
    signal historySelected(string text)

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }
    // Called each time the page is shown: the last results are dropped.
    function enter() {
        if (root.searchMgr)
            root.searchMgr.clearSearchData()
    }

    color: "#ffffff"
    Component.onCompleted: enter()

    Item {
        id: header
        objectName: "historyHeader"
        visible: root.historyCount > 0
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 10
        height: visible ? 30 : 0
        Text {
            objectName: "historyTitle"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: root.lan("VL00934", "历史搜索")
        }
        Text {
            id: clearAction
            objectName: "historyClear"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            color: "#00a0e9"
            text: root.lan("VL00935", "清除历史记录")
            MouseArea {
                anchors.fill: parent
                onClicked: if (root.history) root.history.clearSearchHistorical()
            }
        }
    }

    Column {
        id: list
        objectName: "historyList"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 10
        Repeater {
            model: root.historyModel
            delegate: Item {
                objectName: "historyRow"
                property string text: model.name
                width: list.width
                height: 28
                Text {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: model.name
                    elide: Text.ElideRight
                    width: parent.width
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.historySelected(parent.text)
                }
            }
        }
    }

    Row {
        objectName: "searchScope"
        anchors.top: list.bottom
        anchors.topMargin: 20
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 60
        Repeater {
            model: [{ key: "VL00752", text: "会议" }, { key: "VL00917", text: "联系人" }]
            delegate: Column {
                spacing: 6
                Rectangle {
                    width: 40
                    height: 40
                    radius: 20
                    color: "#e6f6fd"
                    anchors.horizontalCenter: parent.horizontalCenter
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: root.lan(modelData.key, modelData.text)
                }
            }
        }
    }
}
