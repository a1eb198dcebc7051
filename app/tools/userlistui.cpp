/*
 * Shows the participants as radio buttons and passes control of the shared screen among them.
 * showUserList rebuilds the buttons at each opening, and a click on one writes the messages to the
 * room and tells the rest of the program through sig_hostReleaseControl. m_controlUserId ties it
 * together: it holds the ID of the participant in control, 0 for nobody, and is changed both by
 * the clicks here and by onShareControlStateChange.
 */
#include "tools/userlistui.h"

#include <QDebug>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <vector>

#include "conference/confmsgwriter.h"
#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "medley/mediainterfaces.h"
#include "shell/coreservices.h"
#include "shell/cvllanguagemanager.h"
#include "shell/meetingcontroller.h"
#include "shell/meetingside.h"
#include "shell/vlsignaler.h"

UserListUi::UserListUi(QWidget* parent) : QWidget(parent) {
    if (objectName().isEmpty()) setObjectName(QStringLiteral("UserListUi"));
    resize(131, 97);
    setWindowTitle(QString());
    m_layout = new QVBoxLayout(this);
    m_layout->setObjectName(QStringLiteral("verticalLayout"));
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // On X11 a window that bypasses the window manager gets no keys: the
    // Windows-only flag is left out.
    Qt::WindowFlags flags = Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
#ifdef Q_OS_WIN
    flags |= Qt::BypassWindowManagerHint;
#endif
    setWindowFlags(flags);
    // Made without a parent; adding it to the layout makes it a child of the popup. It is added
    // first, so it stays above the radio buttons.
    m_releaseBtn = new QPushButton;
    m_releaseBtn->setObjectName(QStringLiteral("releaseBtn"));
    m_layout->addWidget(m_releaseBtn);
    connect(m_releaseBtn, &QPushButton::clicked, this, &UserListUi::onReleaseBtnClicked);
    m_stateConnection = connect(VLSignaler::getInstance(), &VLSignaler::sig_shareContrl_state_change, this,
                                &UserListUi::onShareControlStateChange);
    onLanguageChanged();
    CVLLanguageManager::getInstance()->addListener(this);
}

UserListUi::~UserListUi() {
    CVLLanguageManager::getInstance()->removeListener(this);
    disconnect(m_stateConnection);
}

void UserListUi::onLanguageChanged() {
    m_releaseBtn->setText(
        CVLLanguageManager::getInstance()->text(QStringLiteral("VL10497"), QStringLiteral("释放控制")));
}

IConfDataContainer* UserListUi::container() const { return m_container ? m_container : CoreServices::dataContainer(); }

// The buttons are deleted at once and not with deleteLater, so this must not run inside a click of
// one of them.
void UserListUi::clearRadioButtons() {
    for (QRadioButton* button : m_radioButtons) {
        m_layout->removeWidget(button);
        disconnect(button, &QRadioButton::clicked, this, &UserListUi::onRadioBtnClicked);
        delete button;
    }
    m_radioButtons.clear();
}

void UserListUi::showUserList() {
    IConfDataContainer* c = container();
    IUserManager* users = c ? c->GetUserManager() : nullptr;
    // Without a user manager the list stays empty, no button is made and the popup does not open.
    std::vector<RoomUserInfo> list;
    if (users) users->GetUserList(list, kUserListWithLocal);
    const DWORD local = users ? users->GetLocalUserID() : 0;
    clearRadioButtons();
    m_releaseBtn->hide();
    for (const RoomUserInfo& user : list) {
        if (user.UserID == local || user.Offline) continue;
        auto* button = new QRadioButton(this);
        // The object name carries the participant's ID to onRadioBtnClicked: 1042 is stored as
        // "1042" and read back from there. Changing it breaks the click.
        button->setObjectName(QString::number(user.UserID));
        const QString name = QString::fromStdU16String(user.DisplayName);
        // A long name is cut to kNameWidth pixels with an ellipsis; the tooltip keeps it whole.
        button->setText(button->fontMetrics().elidedText(name, Qt::ElideRight, kNameWidth));
        button->setToolTip(name);
        m_radioButtons.append(button);
        m_layout->addWidget(button);
        connect(button, &QRadioButton::clicked, this, &UserListUi::onRadioBtnClicked);
        if (user.UserID == m_controlUserId) {
            m_releaseBtn->show();
            // setChecked does not emit clicked, so marking the holder sends no message.
            button->setChecked(true);
        }
    }
    if (!m_radioButtons.isEmpty()) show();
}

void UserListUi::onRadioBtnClicked() {
    auto* button = qobject_cast<QRadioButton*>(sender());
    if (!button) return;
    bool ok = false;
    const DWORD id = button->objectName().toUInt(&ok);
    // Clicking the present holder changes nothing, so no second grant is sent.
    if (!ok || id == m_controlUserId) return;
    IConfDataContainer* c = container();
    IUserManager* users = c ? c->GetUserManager() : nullptr;
    IConfMsgWriter* writer = c ? c->GetMsgWriter() : nullptr;
    if (!users || !writer) return;
    IVncHostMP* host = c->GetVncHost();
    const DWORD local = users->GetLocalUserID();
    // The old holder loses control before the new one gets it. With 5 in control and a click on 9,
    // state 0 goes to 5 and then state 2 to 9. Remote input is switched on only when nobody held
    // control, as a handover finds it on already.
    if (m_controlUserId != 0) {
        writer->WriteVNCControlState(local, m_controlUserId, 0);
    } else {
        bool running = false;
        // A check set by the owner of the popup wins; without one the meeting controller is asked,
        // and with neither the host counts as not running.
        if (m_screenHostRunning) {
            running = m_screenHostRunning();
        } else if (MeetingController* manager = MeetingSide::meetingManager()) {
            running = manager->isScreenHostRunning();
        }
        if (running && host) host->EnableControl(TRUE);
    }
    writer->WriteVNCControlState(local, id, 2);
    // Stored before the signal, so that slots which read controlUserId see the new holder.
    m_controlUserId = id;
    emit VLSignaler::getInstance()->sig_hostReleaseControl(id, 0, 2);
    hide();
}

void UserListUi::onReleaseBtnClicked() {
    // Kept in a local because slots run by the signal below can reset m_controlUserId meanwhile.
    // With holder 5, a change to 0 counts as answered and nothing more is sent; if it is still 5,
    // the withdrawal goes out here.
    const DWORD holder = m_controlUserId;
    // The meeting window withdraws control and shuts remote input out, then
    // reports the release back (onShareControlStateChange); the withdrawal
    // is sent here only when nobody did, so that the holder hears it once.
    emit VLSignaler::getInstance()->sig_hostReleaseControl(holder, 0, 0);
    const bool answered = m_controlUserId != holder;
    IConfDataContainer* c = container();
    IUserManager* users = c ? c->GetUserManager() : nullptr;
    IConfMsgWriter* writer = c ? c->GetMsgWriter() : nullptr;
    if (!answered && users && writer && holder != 0) writer->WriteVNCControlState(users->GetLocalUserID(), holder, 0);
    m_controlUserId = 0;
    hide();
}

// State 0 clears the holder and 2 names a new one; other values, such as 1, change nothing.
void UserListUi::onShareControlStateChange(DWORD dwSrcUserID, BYTE bState) {
    if (bState == 0) {
        m_controlUserId = 0;
        m_releaseBtn->hide();
    } else if (bState == 2) {
        m_controlUserId = dwSrcUserID;
        m_releaseBtn->show();
    }
}
