// The Outlook Calendar window's content.
import QtQuick 2.15
import VlImpl 1.0

CalendarWebContent {
    objectName: "VlOutlookCalendarContainer"
    winMgr: O_OutlookCalendarWinMgr
    impl: OutlookCalendarImpl {}
}
