#include "top/vlqmlengine.h"

#include <QDebug>
#include <QOpenGLContext>
#include <QQmlContext>
#include <QQuickWindow>
#include <QtQml>

#include "contacts/addcontactsimpl.h"
#include "contacts/chatscontentimpl.h"
#include "contacts/chatscontentmodel.h"
#include "contacts/chatscontentmodeldata.h"
#include "contacts/chatscontentwinmgr.h"
#include "contacts/chatsdatamgr.h"
#include "contacts/chatsimpl.h"
#include "contacts/chatslistmodel.h"
#include "contacts/chatslistmodeldata.h"
#include "contacts/chatsopenlistmodel.h"
#include "contacts/contactsdetailimpl.h"
#include "contacts/googlecontactsimpl.h"
#include "contacts/imcontactsimpl.h"
#include "contacts/imcontactsmgr.h"
#include "contacts/imcontactsmodel.h"
#include "contacts/imcontactsmodeldata.h"
#include "contacts/outlookcontactsimpl.h"
#include "contacts/vladdcontactswinmgr.h"
#include "contacts/vlcontactsdetailwinmgr.h"
#include "devices/addbrambledeviceimpl.h"
#include "devices/brambledeviceimpl.h"
#include "devices/brambledevicemgr.h"
#include "devices/bramblemodel.h"
#include "devices/bramblemodeldata.h"
#include "devices/vladdbrambledevicewinmgr.h"
#include "devices/vlbrambledevicewinmgr.h"
#include "home/attendeeslistmodel.h"
#include "home/historicalmeetingcontent.h"
#include "home/historicalmeetinginfoimpl.h"
#include "home/inviterlistmodel.h"
#include "home/meetingdetailimpl.h"
#include "home/meetinginfo.h"
#include "home/meetinginfoimpl.h"
#include "home/meetinglistmodel.h"
#include "home/meetingrepeatinfo.h"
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
#include "home/vlmeetingstatus.h"
#include "home/vlschedulemeetingdetailmgr.h"
#include "home/vlschedulemeetingwinmgr.h"
#include "home/vlsearchhistoricalimpl.h"
#include "home/vlsearchhistoricalmodel.h"
#include "home/vlsearchmgr.h"
#include "invite/googlecalendarimpl.h"
#include "invite/invitationtextareaimpl.h"
#include "invite/invitebycontactsimpl.h"
#include "invite/invitebyemailimpl.h"
#include "invite/localcalendarimpl.h"
#include "invite/outlookcalendarimpl.h"
#include "invite/sendemailimpl.h"
#include "invite/sendemailmgr.h"
#include "invite/vlgooglecalendarwinmgr.h"
#include "invite/vlinvitationmgr.h"
#include "invite/vllocalcalendarwinmgr.h"
#include "invite/vlnologininvitationimpl.h"
#include "invite/vlnologininvitationmgr.h"
#include "invite/vloutlookcalendarwinmgr.h"
#include "invite/vlwebmgr.h"
#include "qmlpanels/participantsmgr.h"
#include "qmlpanels/participantsmodel.h"
#include "qmlpanels/pollsimpl.h"
#include "qmlpanels/pollslaunchmodel.h"
#include "qmlpanels/pollslistitemmodeldata.h"
#include "qmlpanels/pollslistmodel.h"
#include "qmlpanels/pollsoptionmodel.h"
#include "qmlpanels/pollstipsimpl.h"
#include "qmlpanels/pollstipswinmgr.h"
#include "qmlpanels/pollswinmgr.h"
#include "qmlpanels/vlparticipantswinmgr.h"
#include "settings/audiosettingimpl.h"
#include "settings/devinfomodel.h"
#include "settings/meetingsettingimpl.h"
#include "settings/messagesettingimpl.h"
#include "settings/normalsettingimpl.h"
#include "settings/phonecallcountrymodel.h"
#include "settings/phonecallcountrymodeldata.h"
#include "settings/phonecallimpl.h"
#include "settings/phonecallphonenummodel.h"
#include "settings/r7zoomimpl.h"
#include "settings/recordsettingimpl.h"
#include "settings/sharesettingimpl.h"
#include "settings/systemnavigationmodel.h"
#include "settings/systemsettingimpl.h"
#include "settings/videosettingimpl.h"
#include "settings/vlsystemsettingmgr.h"
#include "settings/vlvideopreviewimpl.h"
#include "shell/clientconfig.h"
#include "shell/configmgr.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"
#include "shell/qmlcontrolsstyle.h"
#include "shell/systeminfoabout.h"
#include "shell/thirdcalendarconfig.h"
#include "shell/thirdcontactsconfig.h"
#include "shell/vllanguage.h"
#include "shell/vlquickwinmgr.h"
#include "shell/vlscreen.h"
#include "tools/chosesharingscreenimpl.h"
#include "tools/vlchosesharingscreenmgr.h"
#include "top/vlaboutwinmgr.h"
#include "top/vlmainhomeimpl.h"
#include "top/vlmainwinimpl.h"
#include "top/vlmainwinmgr.h"
#include "upgrade/vlintercomwinmgr.h"
#include "widgets/vltranslucency.h"

namespace {

VlQmlEngine* g_engine = nullptr;

constexpr const char* kModule = "VlImpl";

template <typename T>
void reg(const char* name) {
    qmlRegisterType<T>(kModule, 1, 0, name);
}

}  // namespace

VlQmlEngine::VlQmlEngine(QObject* parent) : QQmlApplicationEngine(parent) {
    if (g_engine == nullptr) {
        g_engine = this;
        VlQuickWinMgr::setEngine(this);
    }
}

VlQmlEngine::~VlQmlEngine() {
    if (g_engine == this) {
        g_engine = nullptr;
        VlQuickWinMgr::setEngine(nullptr);
    }
    qDebug() << "~~~VlQmlEngine()";
}

VlQmlEngine* VlQmlEngine::instance() { return g_engine; }

void VlQmlEngine::setup() {
    // Without OpenGL (offscreen, or a display without GL) the first frame of
    // a QML window would abort the program: the scene graph draws in
    // software then, as the Windows build falls back to its software GL.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) {
        const QOpenGLContext* shared = QOpenGLContext::globalShareContext();
        QOpenGLContext probe;
        if (!(shared != nullptr && shared->isValid()) && !probe.create())
            QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    }
    registerTypes();
    addImportPaths();
    setContextProperties();
}

void VlQmlEngine::registerTypes() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    reg<SystemNavigationModel>("SystemNavigationModel");
    reg<AudioSettingImpl>("AudioSettingImpl");
    reg<RecordSettingImpl>("RecordSettingImpl");
    reg<MessageSettingImpl>("MessageSettingImpl");
    reg<ShareSettingImpl>("ShareSettingImpl");
    reg<MeetingInfoImpl>("MeetingInfoImpl");
    reg<NormalSettingImpl>("NormalSettingImpl");
    reg<SystemSettingImpl>("SystemSettingImpl");
    reg<VideoSettingImpl>("VideoSettingImpl");
    reg<DevInfoModel>("DevInfoModel");
    reg<R7ZoomImpl>("R7ZoomImpl");
    reg<VlVideoPreviewImpl>("VlVideoPreviewImpl");
    reg<InvitationTextAreaImpl>("InvitationTextAreaImpl");
    reg<InviteByContactsImpl>("InviteByContactsImpl");
    reg<InviteByEmailImpl>("InviteByEmailImpl");
    reg<ChoseSharingScreenImpl>("ChoseSharingScreenImpl");
    reg<MeetingSettingImpl>("MeetingSettingImpl");
    reg<HistoricalMeetingInfoImpl>("HistoricalMeetingInfoImpl");
    reg<MeetingListModel>("MeetingListModel");
    reg<HistoricalMeetingContent>("HistoricalMeetingContent");
    reg<AttendeesListModel>("AttendeesListModel");
    reg<InviterListModel>("InviterListModel");
    reg<MsgListModel>("MsgListModel");
    reg<VlMeetingListGroupModel>("VlMeetingListGroupModel");
    reg<VlMeetingListScheduleImpl>("VlMeetingListScheduleImpl");
    reg<VlMeetingListHistoricalImpl>("VlMeetingListHistoricalImpl");
    reg<VlMeetingListSearchImpl>("VlMeetingListSearchImpl");
    reg<MeetingDetailImpl>("MeetingDetailImpl");
    reg<MeetingInfo>("MeetingInfo");
    reg<ScheduleMeetingDetailImpl>("ScheduleMeetingDetailImpl");
    reg<ScheduleMeetingInfoModel>("ScheduleMeetingInfoModel");
    reg<VlNoLoginInvitationImpl>("VlNoLoginInvitationImpl");
    reg<ImContactsModel>("ImContactsModel");
    reg<ImContactsModelData>("ImContactsModelData");
    reg<ImContactsImpl>("ImContactsImpl");
    reg<AddContactsImpl>("AddContactsImpl");
    reg<GoogleContactsImpl>("GoogleContactsImpl");
    reg<OutlookContactsImpl>("OutlookContactsImpl");
    reg<ContactsDetailImpl>("ContactsDetailImpl");
    reg<ClientConfig>("ClientConfig");
    reg<ThirdContactsConfig>("ThirdContactsConfig");
    reg<ThirdCalendarConfig>("ThirdCalendarConfig");
    reg<SendEmailImpl>("SendEmailImpl");
    reg<LoginUser>("LoginUser");
    reg<VlMainWinImpl>("VlMainWinImpl");
    reg<VlMainHomeImpl>("VlMainHomeImpl");
    reg<ScheduleMeetingImpl>("ScheduleMeetingImpl");
    reg<ScheduleMeetingTimeModel>("ScheduleMeetingTimeModel");
    reg<AddBrambleDeviceImpl>("AddBrambleDeviceImpl");
    reg<BrambleDeviceImpl>("BrambleDeviceImpl");
    reg<BrambleModel>("BrambleModel");
    reg<BrambleModelData>("BrambleModelData");
    reg<ParticipantsModel>("ParticipantsModel");
    reg<PhoneCallCountryModel>("PhoneCallCountryModel");
    reg<PhoneCallCountryModelData>("PhoneCallCountryModelData");
    reg<PhoneCallImpl>("PhoneCallImpl");
    reg<PhoneCallPhoneNumModel>("PhoneCallPhoneNumModel");
    reg<VlSearchHistoricalImpl>("VlSearchHistoricalImpl");
    reg<VlSearchHistoricalModel>("VlSearchHistoricalModel");
    reg<ScheduleMeetingNotificationModel>("ScheduleMeetingNotificationModel");
    reg<GoogleCalendarImpl>("GoogleCalendarImpl");
    reg<LocalCalendarImpl>("LocalCalendarImpl");
    reg<OutlookCalendarImpl>("OutlookCalendarImpl");
    reg<PollsListModel>("PollsListModel");
    reg<PollsOptionModel>("PollsOptionModel");
    reg<PollsLaunchModel>("PollsLaunchModel");
    reg<PollsListItemModelData>("PollsListItemModelData");
    reg<PollsTipsImpl>("PollsTipsImpl");
    reg<ChatsContentImpl>("ChatsContentImpl");
    reg<ChatsContentModel>("ChatsContentModel");
    reg<ChatsContentModelData>("ChatsContentModelData");
    reg<ChatsImpl>("ChatsImpl");
    reg<ChatsListModel>("ChatsListModel");
    reg<ChatsListModelData>("ChatsListModelData");
    reg<ChatsOpenListModel>("ChatsOpenListModel");
    reg<RecurringMeetingDetailImpl>("RecurringMeetingDetailImpl");
    reg<RecurringMeetingListImpl>("RecurringMeetingListImpl");
    reg<MeetingRepeatInfo>("MeetingRepeatInfo");
}

void VlQmlEngine::addImportPaths() {
    static const char* const kPaths[] = {
        "qrc:/VlQml/VlQml/Styles",
        "qrc:/VlQml/VlQml/Controls",
        "qrc:/VlQml/VlQml/Globle",
        "qrc:/VlQml",
        "qrc:/VlQml/VlQml/About",
        "qrc:/VlQml/VlQml/Calendar",
        "qrc:/VlQml/VlQml/Chats",
        "qrc:/VlQml/VlQml/Contract",
        "qrc:/VlQml/VlQml/Home",
        "qrc:/VlQml/VlQml/Intercom",
        "qrc:/VlQml/VlQml/Invitation",
        "qrc:/VlQml/VlQml/OngoingMeeting",
        "qrc:/VlQml/VlQml/Bramble",
        "qrc:/VlQml/VlQml/Polls",
        "qrc:/VlQml/VlQml/RecurringMeeting",
        "qrc:/VlQml/VlQml/ScheduleMeeting",
        "qrc:/VlQml/VlQml/Search",
        "qrc:/VlQml/VlQml/Setting",
        "qrc:/VlQml/VlQml",
        "qrc:/VlQml/VlQml/Meeting",
    };
    for (const char* path : kPaths) addImportPath(QString::fromLatin1(path));
}

void VlQmlEngine::setContextProperties() {
    QQmlContext* root = rootContext();
    const auto set = [root](const char* name, QObject* object) {
        root->setContextProperty(QString::fromLatin1(name), object);
    };
    // Whether clear window pixels show what lies beneath (see VlWindow).
    root->setContextProperty(QStringLiteral("O_vlTranslucent"), VlTranslucency::available());
    set("O_Style", qmlControlsStyle::getInstance());
    set("O_VlLan", VlLanguage::getInstance());
    set("O_SysInfo", SystemInfoAbout::getInstance());
    set("O_HisMeetingMgr", VlHistoricalMeetingInfoMgr::getInstance());
    set("O_SystemSettingMgr", VlSystemSettingMgr::getInstance());
    set("O_InvitationMgr", VlInvitationMgr::getInstance());
    set("O_MeetingInfoMgr", VlMeetingInfoMgr::getInstance());
    set("O_AudioTestMgr", VlAudioTestMgr::getInstance());
    set("O_ChoseShringScreenMgr", VlChoseSharingScreenMgr::getInstance());
    set("O_ScheduleMeetingDetailMgr", VlScheduleMeetingDetailMgr::getInstance());
    set("O_vlMeetingStatus", VlMeetingStatus::getInstance());
    set("O_vlMeetingListMgr", VlMeetingListMgr::getInstance());
    set("O_vlScreen", VlScreen::getInstance());
    set("O_NoLoginInvitationMgr", VlNoLoginInvitationMgr::getInstance());
    set("O_ImContactsMgr", ImContactsMgr::getInstance());
    set("O_ConfigMgr", ConfigMgr::getInstance());
    set("O_LoginUserMgr", LoginUserMgr::getInstance());
    set("O_vlMainWinMgr", VlMainWinMgr::getInstance());
    set("O_vlAboutWinMgr", VlAboutWinMgr::getInstance());
    set("O_vlAddcontactsWinMgr", VlAddContactsWinMgr::getInstance());
    set("O_vlContactsDetailWinMgr", VlContactsDetailWinMgr::getInstance());
    set("O_vlScheduleMeetingWinMgr", VlScheduleMeetingWinMgr::getInstance());
    set("O_BrambleDeviceMgr", BrambleDeviceMgr::getInstance());
    set("O_vlAddBrambleDeviceWinMgr", VlAddBrambleDeviceWinMgr::getInstance());
    set("O_vlBrambleDeviceWinMgr", VlBrambleDeviceWinMgr::getInstance());
    set("O_SendEmailMgr", SendEmailMgr::getInstance());
    set("O_vlIntercomWinMgr", VlIntercomWinMgr::getInstance());
    set("O_vlParticipantsWinMgr", VlParticipantsWinMgr::getInstance());
    set("O_ParticipantsMgr", ParticipantsMgr::getInstance());
    set("O_SearchMgr", VlSearchMgr::getInstance());
    set("O_WebMgr", VlWebMgr::getInstance());
    set("O_GoogleCalendarWinMgr", VlGoogleCalendarWinMgr::getInstance());
    set("O_LocalCalendarWinMgr", VlLocalCalendarWinMgr::getInstance());
    set("O_OutlookCalendarWinMgr", VlOutlookCalendarWinMgr::getInstance());
    set("O_PollsWinMgr", PollsWinMgr::getInstance());
    set("O_PollsTipsWinMgr", PollsTipsWinMgr::getInstance());
    set("O_PollsImpl", PollsImpl::getInstance());
    set("O_ChatsContentWinMgr", ChatsContentWinMgr::getInstance());
    set("O_ChatsDataMgr", ChatsDataMgr::getInstance());
    set("O_RecurringMeetingDetailWinMgr", RecurringMeetingDetailWinMgr::getInstance());
}

void createQmlSingletons() {
    qmlControlsStyle::createInstance();
    VlLanguage::createInstance();
    VlScreen::createInstance();
    SystemInfoAbout::createInstance();
    ConfigMgr::createInstance();
    VlWebMgr::createInstance();
    LoginUserMgr::createInstance();
    VlSystemSettingMgr::createInstance();
    VlAudioTestMgr::createInstance();
    VlMeetingListMgr::createInstance();
    VlHistoricalMeetingInfoMgr::createInstance();
    VlScheduleMeetingDetailMgr::createInstance();
    VlInvitationMgr::createInstance();
    VlMeetingInfoMgr::createInstance();
    VlChoseSharingScreenMgr::createInstance();
    VlMeetingStatus::createInstance();
    VlNoLoginInvitationMgr::createInstance();
    ImContactsMgr::createInstance();
    VlMainWinMgr::createInstance();
    VlAboutWinMgr::createInstance();
    VlAddContactsWinMgr::createInstance();
    VlContactsDetailWinMgr::createInstance();
    VlScheduleMeetingWinMgr::createInstance();
    VlAddBrambleDeviceWinMgr::createInstance();
    VlBrambleDeviceWinMgr::createInstance();
    BrambleDeviceMgr::createInstance();
    SendEmailMgr::createInstance();
    VlIntercomWinMgr::createInstance();
    VlParticipantsWinMgr::createInstance();
    ParticipantsMgr::createInstance();
    VlSearchMgr::createInstance();
    VlGoogleCalendarWinMgr::createInstance();
    VlLocalCalendarWinMgr::createInstance();
    VlOutlookCalendarWinMgr::createInstance();
    PollsWinMgr::createInstance();
    PollsTipsWinMgr::createInstance();
    PollsImpl::createInstance();
    ChatsContentWinMgr::createInstance();
    ChatsDataMgr::createInstance();
    RecurringMeetingDetailWinMgr::createInstance();
}

void destroyQmlSingletons() {
    RecurringMeetingDetailWinMgr::destroyInstance();
    ChatsDataMgr::destroyInstance();
    ChatsContentWinMgr::destroyInstance();
    PollsImpl::destroyInstance();
    PollsWinMgr::destroyInstance();
    PollsTipsWinMgr::destroyInstance();
    VlOutlookCalendarWinMgr::destroyInstance();
    VlLocalCalendarWinMgr::destroyInstance();
    VlGoogleCalendarWinMgr::destroyInstance();
    VlSearchMgr::destroyInstance();
    ParticipantsMgr::destroyInstance();
    VlParticipantsWinMgr::destroyInstance();
    VlIntercomWinMgr::destroyInstance();
    SendEmailMgr::destroyInstance();
    BrambleDeviceMgr::destroyInstance();
    VlBrambleDeviceWinMgr::destroyInstance();
    VlAddBrambleDeviceWinMgr::destroyInstance();
    VlContactsDetailWinMgr::destroyInstance();
    VlAddContactsWinMgr::destroyInstance();
    VlAboutWinMgr::destroyInstance();
    VlMainWinMgr::destroyInstance();
    ImContactsMgr::destroyInstance();
    VlNoLoginInvitationMgr::destroyInstance();
    VlMeetingStatus::destroyInstance();
    VlScheduleMeetingDetailMgr::destroyInstance();
    VlChoseSharingScreenMgr::destroyInstance();
    VlMeetingInfoMgr::destroyInstance();
    VlInvitationMgr::destroyInstance();
    VlScheduleMeetingWinMgr::destroyInstance();
    VlHistoricalMeetingInfoMgr::destroyInstance();
    VlMeetingListMgr::destroyInstance();
    VlAudioTestMgr::destroyInstance();
    VlSystemSettingMgr::destroyInstance();
    LoginUserMgr::destroyInstance();
    VlWebMgr::destroyInstance();
    ConfigMgr::destroyInstance();
    SystemInfoAbout::destroyInstance();
    VlScreen::destroyInstance();
    VlLanguage::destroyInstance();
    qmlControlsStyle::destroyInstance();
}
