// Base of the settings pages: the page protocol with a page's defaults.
// A page loads its values the first time it is shown in an opening
// (load()), so that changes survive a visit to another page until OK.
import QtQuick 2.15
import Globle 1.0

Item {
    id: page
    property string pageKey: ""
    // The window's content (VlSystemSettingContainer), set at creation.
    property var container: null
    property bool loaded: false

    // Overridden by the pages.
    function load() {}
    function save() { return true }
    function reset() { return true }

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }
    function afterSwitchEnter() {
        if (loaded)
            return
        loaded = true
        load()
    }
    function beforSwitchExit() { return true }
}
