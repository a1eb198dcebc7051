// An import page of the add-contact window: the provider's sign-in in a web
// view with an off-the-record profile of its own (nothing stays on disk),
// every navigation first offered to the page's view-model, which stops the
// redirect and reads the address book; the outcome shows as a toast.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import QtWebEngine 1.10
import Globle 1.0

Item {
    id: root

    property string pageKey
    property var container: null
    // GoogleContactsImpl or OutlookContactsImpl.
    property QtObject impl: null
    property alias webView: web
    readonly property bool busy: web.loading || (root.impl !== null && root.impl.loading)

    function beforSwitchExit() { return true }
    function afterSwitchEnter() {
        if (root.container)
            root.container.setCloseOpaType(2)
        var start = root.impl ? root.impl.startUrl() : ""
        if (start !== "" && start.toString() !== "")
            web.url = start
    }

    Connections {
        target: root.impl
        function onSigImportFinished(successed, noFailed, tipMsg) {
            overlay.visible = false
            var win = root.Window.window
            if (tipMsg !== "" && win)
                VlToastMgr.showToast(win, false, tipMsg, 3000)
            if (!root.container)
                return
            if (successed) {
                root.container.setCloseOpaType(1)
                root.container.closeWindow()
            } else {
                root.container.closeClicked()
            }
        }
    }
    WebEngineProfile {
        id: privateProfile
        offTheRecord: true
        httpCacheType: WebEngineProfile.MemoryHttpCache
        persistentCookiesPolicy: WebEngineProfile.NoPersistentCookies
    }
    WebEngineView {
        id: web
        objectName: "importWebView"
        anchors.fill: parent
        profile: privateProfile
        onNavigationRequested: {
            if (root.impl && !root.impl.acceptNavigation(request.url))
                request.action = WebEngineNavigationRequest.IgnoreRequest
        }
        onLoadingChanged: {
            if (loadRequest.status === WebEngineView.LoadSucceededStatus && root.impl)
                root.impl.importContacts(loadRequest.url.toString())
        }
    }
    Rectangle {
        id: overlay
        objectName: "busyOverlay"
        anchors.fill: parent
        opacity: 0.6
        color: root.busy ? "silver" : "transparent"
        Behavior on color { ColorAnimation { duration: 200 } }
        BusyIndicator {
            anchors.centerIn: parent
            running: root.busy
        }
        MouseArea {
            anchors.fill: parent
            enabled: root.busy
            acceptedButtons: Qt.AllButtons
        }
    }
    Component.onDestruction: O_vlAddcontactsWinMgr.clearWebCache()
}
