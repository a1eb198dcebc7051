/*
 * Turns clicks on the bar into control messages for the room and zoom choices into settings of the
 * remote viewer. A click on the control button ends in refreshControlBtn, while the room's answers
 * arrive through onShareControlStateChange; both go through showFace, which keeps m_releaseFace,
 * the style state and the tooltip in step. m_controlRequested is separate from the face: a click
 * sets it and clearControlRequest resets it, so a pending request still shows the request face.
 * Texts are set by onLanguageChanged, which the constructor calls once itself before it registers
 * as a listener.
 */
#include "tools/sharecontroltoolui.h"

#include <QActionGroup>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "conference/confmsgwriter.h"
#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "medley/mediainterfaces.h"
#include "shell/coreservices.h"
#include "shell/cvllanguagemanager.h"
#include "shell/logcategories.h"
#include "shell/vlsignaler.h"
#include "tools/ishareui.h"
#include "widgets/messageboxmanage.h"
#include "widgets/vlpushbutton.h"

namespace {

QString text(const char* key, const char* fallback) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), QString::fromUtf8(fallback));
}

}  // namespace

ShareControlToolUi::ShareControlToolUi(QWidget* parent) : QWidget(parent) {
    // The style sheet draws the bar by these object names.
    if (objectName().isEmpty()) setObjectName(QStringLiteral("ShareControlToolUi"));
    resize(400, 40);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* background = new QWidget(this);
    background->setObjectName(QStringLiteral("widget"));
    outer->addWidget(background);
    auto* row = new QHBoxLayout(background);
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    row->setSpacing(5);
    row->setContentsMargins(10, 0, 98, 0);
    m_controlBtn = new VLPushButton(background);
    m_controlBtn->setObjectName(QStringLiteral("releaseCtrlBtn"));
    m_controlBtn->setFixedSize(44, 29);
    row->addWidget(m_controlBtn);
    m_percentBtn = new QPushButton(background);
    m_percentBtn->setObjectName(QStringLiteral("percentBtn"));
    m_percentBtn->setFixedSize(44, 29);
    row->addWidget(m_percentBtn);
    m_title = new QLabel(background);
    m_title->setObjectName(QStringLiteral("label"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setTextFormat(Qt::PlainText);
    row->addWidget(m_title);
    setAttribute(Qt::WA_AlwaysShowToolTips);

    // The loop index serves as array position, as data value and as index into the table of
    // zoomOfEntry, so the three must keep the same order.
    for (int data = 0; data < kZoomEntries; ++data) {
        auto* action = new QAction(m_percentBtn);
        action->setData(data);
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, &ShareControlToolUi::onPercentSelected);
        m_zoomActions[data] = action;
    }
    // The exclusive group unchecks the previous entry when another is checked, so one zoom at a
    // time is marked.
    m_zoomGroup = new QActionGroup(this);
    m_zoomGroup->setExclusive(true);
    for (QAction* action : m_zoomActions) m_zoomGroup->addAction(action);
    // Fit to the window at the start.
    m_zoomActions[kZoomEntries - 1]->setChecked(true);
    // The menu has no parent and QPushButton::setMenu takes no ownership, so the unique_ptr owns
    // it. The actions belong to m_percentBtn and outlive the menu when the bar is destroyed.
    m_zoomMenu = std::make_unique<QMenu>();
    m_zoomMenu->setObjectName(QStringLiteral("presentMenu"));
    for (QAction* action : m_zoomActions) m_zoomMenu->addAction(action);
    m_percentBtn->setMenu(m_zoomMenu.get());

    connect(m_controlBtn, &QPushButton::clicked, this, &ShareControlToolUi::onReleaseCtrlBtnClicked);
    m_controlBtn->setQssState(0);
    m_controlBtn->setToolTip(text("VL10445", "请求控制"));
    m_controlRequested = false;
    connect(VLSignaler::getInstance(), &VLSignaler::sig_shareContrl_state_change, this,
            &ShareControlToolUi::onShareControlStateChange);
    // The zoom actions were made without text; this call fills them in, so it has to come after
    // the loop and the buttons.
    onLanguageChanged();
    CVLLanguageManager::getInstance()->addListener(this);
}

ShareControlToolUi::~ShareControlToolUi() { CVLLanguageManager::getInstance()->removeListener(this); }

// Resolved at each call, so a container set later takes effect at once. The result can be null,
// which is why callers test it.
IConfDataContainer* ShareControlToolUi::container() const {
    return m_container ? m_container : CoreServices::dataContainer();
}

// Data value 3 gives 75 and 6 gives 0, the fit. A value outside 0 to 6 also gives 0, so a bad one
// falls back to fitting the window.
int ShareControlToolUi::zoomOfEntry(int data) {
    static constexpr int kZooms[kZoomEntries] = {200, 150, 100, 75, 50, 25, 0};
    return data >= 0 && data < kZoomEntries ? kZooms[data] : 0;
}

QAction* ShareControlToolUi::zoomAction(int data) const {
    return data >= 0 && data < kZoomEntries ? m_zoomActions[data] : nullptr;
}

void ShareControlToolUi::onLanguageChanged() {
    // The last entry is left out because its zoom of 0 would read "0%"; it gets a word instead.
    for (int data = 0; data < kZoomEntries - 1; ++data)
        m_zoomActions[data]->setText(QStringLiteral("%1%").arg(zoomOfEntry(data)));
    m_zoomActions[kZoomEntries - 1]->setText(text("VL10411", "自适应大小"));
    if (m_shareUi) {
        refreshControlBtn();
    } else {
        // The tooltip of the face shown, in the new language.
        m_controlBtn->setToolTip(m_releaseFace ? text("VL10497", "释放控制") : text("VL10445", "请求控制"));
    }
    m_percentBtn->setToolTip(text("VL10296", "显示比例"));
}

void ShareControlToolUi::onPercentSelected() {
    // sender() is null when the slot is called directly and not by a signal; then nothing happens.
    auto* action = qobject_cast<QAction*>(sender());
    if (!action) return;
    action->setChecked(true);
    const int zoom = zoomOfEntry(action->data().toInt());
    IConfDataContainer* c = container();
    IVncViewMP* viewer = c ? c->GetVncView() : nullptr;
    if (!viewer) return;
    VNCViewConfig config;
    // The whole configuration is read first, so that writing it back changes the zoom and keeps
    // the other fields.
    if (FAILED(viewer->GetViewConfig(&config))) return;
    // Field 12: the zoom in percent, 0 to fit the window.
    if (config.Field[11] == zoom) return;
    config.Field[11] = zoom;
    if (m_shareUi && m_shareUi->vncState() == 2) viewer->SetViewConfig(&config);
}

void ShareControlToolUi::showFace(bool release) {
    m_releaseFace = release;
    m_controlBtn->setQssState(release ? 1 : 0, true);
    m_controlBtn->setToolTip(release ? text("VL10497", "释放控制") : text("VL10445", "请求控制"));
}

void ShareControlToolUi::updateControlBtn(int state) { showFace(state == 2); }

void ShareControlToolUi::refreshControlBtn() {
    if (m_shareUi) showFace(m_shareUi->isControlling());
}

// The signal can name another participant, whose change must not alter this button. Here each
// nonzero state shows the release face, while updateControlBtn does so for 2 alone: a state of 1
// gives release here and request there.
void ShareControlToolUi::onShareControlStateChange(DWORD dwSrcUserID, BYTE bState) {
    IConfDataContainer* c = container();
    IUserManager* users = c ? c->GetUserManager() : nullptr;
    if (!users || dwSrcUserID != users->GetLocalUserID()) return;
    showFace(bState != 0);
}

void ShareControlToolUi::setShareTitle(const QString& viewing) {
    m_viewingText = viewing;
    m_title->setText(viewing);
}

void ShareControlToolUi::onReleaseCtrlBtnClicked() {
    qCDebug(lcMeeting) << "ShareControlToolUi::onReleaseCtrlBtnClicked" << m_releaseFace << m_controlRequested;
    if (!m_shareUi) return;
    IConfDataContainer* c = container();
    IUserManager* users = c ? c->GetUserManager() : nullptr;
    IConfMsgWriter* writer = c ? c->GetMsgWriter() : nullptr;
    // Only a viewed screen gets requests and releases.
    const bool viewing = c && c->GetVncView() && m_shareUi->vncState() == 2 && users && writer;
    // The choice rests on the share window's own state, not on the face shown. Control in hand
    // comes first, so a click then releases even if m_controlRequested is still set.
    if (m_shareUi->isControlling()) {
        // The window ends control when the room's answer comes back.
        emit VNCControlState(0, 0, 0);
        // The last argument tells the two messages apart: 0 gives control back, 1 in the branch
        // below asks for it.
        if (viewing) writer->WriteVNCControlState(users->GetLocalUserID(), m_shareUi->vncUserId(), 0);
    } else if (m_controlRequested) {
        MessageBoxInfo info;
        info.id = 5;
        info.title = text("VL10522", "Velmora");
        info.text = text("VL10104", "你已申请,请等待主席同意！");
        info.focusButton = 0;
        MessageboxManage::getInstance()->showInformation(std::move(info));
    } else {
        if (viewing) writer->WriteVNCControlState(users->GetLocalUserID(), m_shareUi->vncUserId(), 1);
        m_controlRequested = true;
    }
    // The face is read again from isControlling, so a request alone does not switch the button to
    // release.
    refreshControlBtn();
}
