pragma Singleton
import QtQuick 2.15

// The windows other windows need to reach.
QtObject {
    property var mainWin: null
    property var chatWin: null

    function closeQmlSubWin() {
        if (chatWin)
            chatWin.preClose()
    }
}
