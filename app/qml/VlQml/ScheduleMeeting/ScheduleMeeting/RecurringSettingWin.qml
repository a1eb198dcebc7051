// The recurrence settings window, modal to the schedule form. Edits the rule
// of the meeting it is given when that meeting recurs, otherwise a fresh rule
// of its own. The form answers Done or Cancel and closes it; once closed the
// window destroys itself.
import QtQuick 2.15
import QtQuick.Window 2.15
import Controls 1.0
import Globle 1.0
import VlImpl 1.0

VlWindow {
    id: win

    property var meetingInfo: null
    property var startDate: new Date()
    readonly property bool recurs: win.meetingInfo !== null && win.meetingInfo.isRepeat === true
    readonly property var rule: win.recurs ? win.meetingInfo.repeatRule : ownRule

    signal signalDone(var rule)
    signal signalCancel()

    width: 430 + GlobalStyle.gDropShadowSize * 2
    height: 320 + GlobalStyle.gDropShadowSize * 2
    modality: Qt.WindowModal
    title: O_VlLan.lanValue(O_VlLan.curLanIndex, "VL00852", "循环")

    function open() {
        win.x = O_vlScreen.priX + (O_vlScreen.priW - win.width) / 2
        win.y = O_vlScreen.priY + (O_vlScreen.priH - win.height) / 2
        win.visible = true
        win.preShow()
    }
    function closeWin() { win.preClose() }

    MeetingRepeatInfo { id: ownRule }

    titleBar: Component {
        VlWindowTitle {
            titleText: win.title
            maxEnable: false
            minEnable: false
            onCloseClicked: win.signalCancel()
        }
    }
    content: Component {
        RecurringSettingContainer {
            rule: win.rule
            startDate: win.startDate
            recurs: win.recurs
            onSignalDone: win.signalDone(rule)
            onSignalCancel: win.signalCancel()
        }
    }

    onSignalRealClose: {
        win.hide()
        win.destroy()
    }
}
