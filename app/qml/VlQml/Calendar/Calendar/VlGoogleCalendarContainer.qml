// The Google Calendar window's content.
import QtQuick 2.15
import VlImpl 1.0

CalendarWebContent {
    objectName: "VlGoogleCalendarContainer"
    winMgr: O_GoogleCalendarWinMgr
    impl: GoogleCalendarImpl {}
}
