// Page of the home window; its lists come with the meetings and contacts
// windows.
import QtQuick 2.15

Item {
    property string pageKey: "VlMainContacts"
    function beforSwitchExit() { return true }
    function afterSwitchEnter() {}
}
