import QtQuick 2.15
import QtQuick.Controls 1.4 as C1
import Globle 1.0
import Styles 1.0 as Styles

// The add-to-calendar button of the meeting detail windows: a calendar
// picture that opens the menu of calendars (the desktop's default calendar
// only where the configuration writes calendar files).
C1.Button {
    id: root
    width: 30
    height: 30
    readonly property bool localShown: typeof O_ConfigMgr !== "undefined" && O_ConfigMgr.supportIcsFile
    property alias menu: calendarMenu
    signal localChosen()
    signal outlookChosen()
    signal googleChosen()

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }

    iconSource: root.pressed ? "qrc:/VlQml/VlQml/Images/Images/calendar_add_pressed.png"
              : root.hovered ? "qrc:/VlQml/VlQml/Images/Images/calendar_add_hover.png"
              : "qrc:/VlQml/VlQml/Images/Images/calendar_add_normal.png"
    style: Styles.VlIconButtonStyle { iconLeftSpace: 6; textLeftSpace: 0 }
    onClicked: calendarMenu.userOpen(0, root.height)

    VlMenu {
        id: calendarMenu
        objectName: "calendarMenu"
        VlMenuItem {
            objectName: "calendarLocal"
            visible: root.localShown
            height: root.localShown ? GlobalStyle.gMenuItemHeight : 0
            text: root.lan("VL00949", "默认日历")
            onTriggered: root.localChosen()
        }
        VlMenuItem {
            objectName: "calendarOutlook"
            text: "Outlook"
            onTriggered: root.outlookChosen()
        }
        VlMenuItem {
            objectName: "calendarGoogle"
            text: "Google Calendar"
            onTriggered: root.googleChosen()
        }
    }
}
