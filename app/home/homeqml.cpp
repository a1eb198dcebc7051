/*
 * Publishes the home page's C++ classes to QML through the registry it is given. The calls fall
 * into three groups: ordinary types, singletons, and named properties. Each class in the property
 * group is also in the singleton group, so a new manager that QML should reach both ways needs a
 * line in both. Every class is a template argument here, so its header has to be included above.
 */
#include "home/homeqml.h"

#include "home/attendeeslistmodel.h"
#include "home/historicalmeetingcontent.h"
#include "home/historicalmeetinginfoimpl.h"
#include "home/inviterlistmodel.h"
#include "home/meetingdetailimpl.h"
#include "home/meetinginfoimpl.h"
#include "home/meetinglistmodel.h"
#include "home/msglistmodel.h"
#include "home/recurringmeetingdetailimpl.h"
#include "home/recurringmeetingdetailwinmgr.h"
#include "home/recurringmeetinglistimpl.h"
#include "home/schedulemeetingdetailimpl.h"
#include "home/schedulemeetingimpl.h"
#include "home/schedulemeetinginfomodel.h"
#include "home/schedulemeetingnotificationmodel.h"
#include "home/schedulemeetingtimemodel.h"
#include "home/vlaudiotestmgr.h"
#include "home/vlhistoricalmeetinginfomgr.h"
#include "home/vlmeetinginfomgr.h"
#include "home/vlmeetinglistgroupmodel.h"
#include "home/vlmeetinglisthistoricalimpl.h"
#include "home/vlmeetinglistmgr.h"
#include "home/vlmeetinglistscheduleimpl.h"
#include "home/vlmeetinglistsearchimpl.h"
#include "home/vlschedulemeetingdetailmgr.h"
#include "home/vlschedulemeetingwinmgr.h"
#include "home/vlsearchhistoricalimpl.h"
#include "home/vlsearchhistoricalmodel.h"
#include "home/vlsearchmgr.h"
#include "im/meetinginfo.h"
#include "im/meetingrepeatinfo.h"
#include "im/vlmeetingstatus.h"
#include "shell/qmlregistry.h"

void registerHomeQml(QmlRegistry& registry) {
    // In the type and singleton groups the string repeats the class name exactly. The compiler
    // does not compare the two, so after renaming a class the string has to be changed by hand,
    // together with the QML that uses it.
    registry.type<MeetingInfoImpl>("MeetingInfoImpl");
    registry.type<HistoricalMeetingInfoImpl>("HistoricalMeetingInfoImpl");
    // HistoricalMeetingInfoImpl returns pointers to this model and to HistoricalMeetingContent
    // from invokable methods, so QML also meets objects of these types that it did not create
    // itself.
    registry.type<MeetingListModel>("MeetingListModel");
    registry.type<HistoricalMeetingContent>("HistoricalMeetingContent");
    registry.type<AttendeesListModel>("AttendeesListModel");
    registry.type<InviterListModel>("InviterListModel");
    registry.type<MsgListModel>("MsgListModel");
    registry.type<VlMeetingListGroupModel>("VlMeetingListGroupModel");
    registry.type<VlMeetingListScheduleImpl>("VlMeetingListScheduleImpl");
    registry.type<VlMeetingListHistoricalImpl>("VlMeetingListHistoricalImpl");
    registry.type<VlMeetingListSearchImpl>("VlMeetingListSearchImpl");
    registry.type<MeetingDetailImpl>("MeetingDetailImpl");
    // This class, like MeetingRepeatInfo and VlMeetingStatus below, is declared under im/ and not
    // home/, but is published with the home types.
    registry.type<MeetingInfo>("MeetingInfo");
    registry.type<ScheduleMeetingDetailImpl>("ScheduleMeetingDetailImpl");
    registry.type<ScheduleMeetingInfoModel>("ScheduleMeetingInfoModel");
    registry.type<ScheduleMeetingImpl>("ScheduleMeetingImpl");
    registry.type<ScheduleMeetingTimeModel>("ScheduleMeetingTimeModel");
    registry.type<VlSearchHistoricalImpl>("VlSearchHistoricalImpl");
    registry.type<VlSearchHistoricalModel>("VlSearchHistoricalModel");
    registry.type<ScheduleMeetingNotificationModel>("ScheduleMeetingNotificationModel");
    registry.type<RecurringMeetingDetailImpl>("RecurringMeetingDetailImpl");
    registry.type<RecurringMeetingListImpl>("RecurringMeetingListImpl");
    registry.type<MeetingRepeatInfo>("MeetingRepeatInfo");
    registry.singleton<VlAudioTestMgr>("VlAudioTestMgr");
    registry.singleton<VlMeetingListMgr>("VlMeetingListMgr");
    registry.singleton<VlHistoricalMeetingInfoMgr>("VlHistoricalMeetingInfoMgr");
    registry.singleton<VlScheduleMeetingDetailMgr>("VlScheduleMeetingDetailMgr");
    registry.singleton<VlMeetingInfoMgr>("VlMeetingInfoMgr");
    registry.singleton<VlMeetingStatus>("VlMeetingStatus");
    registry.singleton<VlScheduleMeetingWinMgr>("VlScheduleMeetingWinMgr");
    registry.singleton<VlSearchMgr>("VlSearchMgr");
    registry.singleton<RecurringMeetingDetailWinMgr>("RecurringMeetingDetailWinMgr");
    // The property names follow no single rule, so they cannot be worked out from the class:
    // VlMeetingInfoMgr loses its prefix in O_MeetingInfoMgr, VlMeetingListMgr keeps it in lower
    // case in O_vlMeetingListMgr, and VlHistoricalMeetingInfoMgr is shortened to O_HisMeetingMgr.
    // Look the name up here before using it in QML.
    registry.property<VlHistoricalMeetingInfoMgr>("O_HisMeetingMgr");
    registry.property<VlMeetingInfoMgr>("O_MeetingInfoMgr");
    registry.property<VlAudioTestMgr>("O_AudioTestMgr");
    registry.property<VlScheduleMeetingDetailMgr>("O_ScheduleMeetingDetailMgr");
    registry.property<VlMeetingStatus>("O_vlMeetingStatus");
    registry.property<VlMeetingListMgr>("O_vlMeetingListMgr");
    registry.property<VlScheduleMeetingWinMgr>("O_vlScheduleMeetingWinMgr");
    registry.property<VlSearchMgr>("O_SearchMgr");
    registry.property<RecurringMeetingDetailWinMgr>("O_RecurringMeetingDetailWinMgr");
}
