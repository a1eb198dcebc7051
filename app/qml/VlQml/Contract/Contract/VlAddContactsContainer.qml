// The content of the add-contact window: a page stack without caching over
// "AddContacts", "GoogleContacts" and "OutlookContacts". The title is
// "add contact" on the first page and "import contacts" on the others; a
// click on the close button in back mode returns to "AddContacts".
import QtQuick 2.15
import Controls 1.0
import Globle 1.0

Item {
    id: root
    objectName: "VlAddContactsContainer"

    property var window: null
    property alias pageStack: stack
    readonly property string currentKey: stack.currentItem && stack.currentItem.pageKey ? stack.currentItem.pageKey : ""

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }
    function compareItemObject(item, pageKey) { return item && item.pageKey === pageKey }
    function createItemObject(pageKey, parentItem) {
        var component = Qt.createComponent(pageKey + ".qml")
        if (component.status !== Component.Ready) {
            console.warn("page not loaded:", pageKey, component.errorString())
            return null
        }
        return component.createObject(parentItem, { pageKey: pageKey, container: root })
    }
    function switchPage(pageKey) { return stack.switchPage(pageKey) }
    function setCloseOpaType(type) { if (root.window) root.window.closeOpaType = type }
    function closeWindow() { if (root.window) root.window.preClose() }
    function closeClicked() {
        root.setCloseOpaType(1)
        stack.switchPage("AddContacts")
    }

    function updateTitle() {
        if (root.window)
            root.window.pageTitle = root.currentKey === "AddContacts" || root.currentKey === ""
                                    ? root.lan("VL10340", "添加联系人") : root.lan("VL10525", "导入联系人")
    }
    onCurrentKeyChanged: root.updateTitle()
    onWindowChanged: root.updateTitle()

    Rectangle {
        anchors.fill: parent
        color: "white"
    }
    VlStackView {
        id: stack
        objectName: "addContactsStack"
        anchors.fill: parent
        pageOwner: root
        cacheEnable: false
        Component.onCompleted: stack.switchPage("AddContacts")
    }
}
