#include "home/recurringmeetingdetailwinmgr.h"

namespace {
RecurringMeetingDetailWinMgr* g_instance = nullptr;
}

RecurringMeetingDetailWinMgr* RecurringMeetingDetailWinMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new RecurringMeetingDetailWinMgr;
    return g_instance;
}

RecurringMeetingDetailWinMgr* RecurringMeetingDetailWinMgr::getInstance() { return g_instance; }

void RecurringMeetingDetailWinMgr::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

RecurringMeetingDetailWinMgr::RecurringMeetingDetailWinMgr(QObject* parent) : VlQuickWinMgr(parent) {}

RecurringMeetingDetailWinMgr::~RecurringMeetingDetailWinMgr() = default;

void RecurringMeetingDetailWinMgr::createWindow() {
    loadDocument(
        QUrl(QStringLiteral("qrc:/VlQml/VlQml/RecurringMeeting/RecurringMeeting/RecurringMeetingDetailWin.qml")));
}
