/*
 * Fills the navigation model from a fixed table, leaving out pages that need a signed-in user. The
 * login state is sampled once per call, so a later sign-in or sign-out shows only after
 * loadNavigationList() runs again.
 */
#include "settings/systemsettingimpl.h"

#include "settings/systemnavigationmodel.h"
#include "shell/loginusermgr.h"

SystemSettingImpl::SystemSettingImpl(QObject* parent) : QObject(parent), m_model(new SystemNavigationModel(this)) {}

SystemSettingImpl::~SystemSettingImpl() = default;

void SystemSettingImpl::setInitPageKey(QString strKey) { m_model->setInitPageKey(strKey); }

bool SystemSettingImpl::loadNavigationList() {
    struct Row {
        const char* pageKey;
        const char* lanKey;
        const char* lanDefault;
        bool signedInOnly;
    };
    // Table order is display order. The default texts are not ASCII and need fromUtf8; keys are
    // plain ASCII.
    static const Row kRows[] = {
        {"Page_NormalSetting", "VL10210", "常用", false}, {"Page_MeetingSetting", "VL10076", "会议", true},
        {"Page_VideoSetting", "VL10419", "视频", false},  {"Page_AudioSettingContainer", "VL10508", "音频", false},
        {"Page_RecordSetting", "VL10224", "录制", false},
    };
    const LoginUserMgr* users = LoginUserMgr::getInstance();
    const bool signedIn = users != nullptr && users->isLogin();
    // Clearing first keeps a repeated call from doubling the rows: five when signed in, four
    // otherwise.
    m_model->clearModeInfo();
    for (const Row& row : kRows) {
        if (row.signedInOnly && !signedIn) continue;
        m_model->addModeInfo(
            {QString::fromLatin1(row.pageKey), QString::fromLatin1(row.lanKey), QString::fromUtf8(row.lanDefault)});
    }
    return true;
}
