// A page whose content is not built yet: it keeps the page protocol and
// shows its title only.
import QtQuick 2.15
import Globle 1.0

SettingPage {
    id: page
    property string titleKey: ""
    property string titleDefault: ""
    function load() { console.log("settings page without content entered:", page.pageKey) }
    function save() {
        console.log("settings page without content saved:", page.pageKey)
        return true
    }
    function reset() { return true }
    SettingLabel {
        anchors.centerIn: parent
        color: "#999999"
        text: page.titleKey === "" ? "" : page.lan(page.titleKey, page.titleDefault)
    }
}
