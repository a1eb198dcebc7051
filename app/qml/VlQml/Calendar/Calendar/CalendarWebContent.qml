// The content of the Google and Outlook calendar windows: the provider's
// sign-in in a web view with an off-the-record profile of its own (nothing
// stays on disk), every navigation first offered to the view-model, which
// stops the redirect, exchanges the code and sends the event once the
// invitation text is there. The outcome shows as a toast, then the window
// closes; the profile's cookies are dropped when the content goes.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import QtWebEngine 1.10
import Globle 1.0

Item {
    id: root

    property var window: null
    // The window manager (meetingInfo) and the view-model (CalendarSyncImpl).
    property QtObject winMgr: null
    property QtObject impl: null
    property alias webView: web
    readonly property bool busy: web.loading || (root.impl !== null && (root.impl.contentLoading || root.impl.syncLoading))

    // Called when the window is really shown.
    function start() {
        var url = root.impl ? root.impl.startUrl() : ""
        if (url !== "" && url.toString() !== "")
            web.url = url
        if (root.impl && root.winMgr)
            root.impl.loadContent(root.winMgr.meetingInfo())
    }

    Connections {
        target: root.impl
        function onSigSyncFinished(msg) {
            overlay.visible = false
            var win = root.Window.window
            if (msg !== "" && win)
                VlToastMgr.showToast(win, false, msg, 3000)
            // Closed once this signal has returned: the close drops this
            // content, which must not go while its own handler runs.
            if (root.window)
                Qt.callLater(root.window.preClose)
        }
    }
    WebEngineProfile {
        id: privateProfile
        offTheRecord: true
        httpCacheType: WebEngineProfile.MemoryHttpCache
        persistentCookiesPolicy: WebEngineProfile.NoPersistentCookies
        Component.onCompleted: O_WebMgr.addProfile(privateProfile)
    }
    Rectangle {
        anchors.fill: parent
        color: "white"
    }
    WebEngineView {
        id: web
        objectName: "calendarWebView"
        anchors.fill: parent
        profile: privateProfile
        onNavigationRequested: {
            if (root.impl && !root.impl.acceptNavigation(request.url))
                request.action = WebEngineNavigationRequest.IgnoreRequest
        }
        onLoadingChanged: {
            if (loadRequest.status === WebEngineView.LoadSucceededStatus && root.impl)
                root.impl.syncCalendar(loadRequest.url.toString(), 15)
        }
    }
    Rectangle {
        id: overlay
        objectName: "busyOverlay"
        anchors.fill: parent
        opacity: 0.6
        color: root.busy ? "silver" : "transparent"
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
    Component.onDestruction: O_WebMgr.deleteAllCookies()
}
