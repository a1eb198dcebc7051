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
#include "meeting/ishareui.h"
#include "shell/cvllanguagemanager.h"
#include "shell/velmoraapp.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vltoast.h"

namespace {

QString text(const char* key, const char* fallback) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), QString::fromUtf8(fallback));
}

}  // namespace

ShareControlToolUi::ShareControlToolUi(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ShareControlToolUi"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("viewingLabel"));
    m_title->setTextFormat(Qt::PlainText);
    layout->addWidget(m_title, 1);
    m_controlBtn = new VLPushButton(this);
    m_controlBtn->setObjectName(QStringLiteral("controlBtn"));
    layout->addWidget(m_controlBtn);
    connect(m_controlBtn, &QPushButton::clicked, this, [this] { onControlBtnClicked(); });

    m_percentBtn = new QPushButton(this);
    m_percentBtn->setObjectName(QStringLiteral("percentBtn"));
    m_percentBtn->setFixedSize(44, 29);
    layout->addWidget(m_percentBtn);
    m_zoomMenu = std::make_unique<QMenu>();
    m_zoomMenu->setObjectName(QStringLiteral("presentMenu"));
    m_zoomGroup = new QActionGroup(m_percentBtn);
    m_zoomGroup->setExclusive(true);
    for (int data = 0; data < kZoomEntries; ++data) {
        auto* action = new QAction(m_percentBtn);
        const int zoom = zoomOfEntry(data);
        if (zoom != 0) action->setText(QStringLiteral("%1%").arg(zoom));
        action->setData(data);
        action->setCheckable(true);
        m_zoomGroup->addAction(action);
        m_zoomMenu->addAction(action);
        connect(action, &QAction::triggered, this, &ShareControlToolUi::onPercentSelected);
        m_zoomActions[data] = action;
    }
    // Fit to the window at the start.
    m_zoomActions[kZoomEntries - 1]->setChecked(true);
    m_percentBtn->setMenu(m_zoomMenu.get());
    updateControlBtn(0);
    onLanguageChanged();
}

ShareControlToolUi::~ShareControlToolUi() = default;

int ShareControlToolUi::zoomOfEntry(int data) {
    static constexpr int kZooms[kZoomEntries] = {200, 150, 100, 75, 50, 25, 0};
    return data >= 0 && data < kZoomEntries ? kZooms[data] : 0;
}

QAction* ShareControlToolUi::zoomAction(int data) const {
    return data >= 0 && data < kZoomEntries ? m_zoomActions[data] : nullptr;
}

void ShareControlToolUi::onLanguageChanged() {
    m_zoomActions[kZoomEntries - 1]->setText(text("VL10411", "自适应大小"));
}

void ShareControlToolUi::onPercentSelected() {
    auto* action = qobject_cast<QAction*>(sender());
    if (!action) return;
    action->setChecked(true);
    const int zoom = zoomOfEntry(action->data().toInt());
    IConfDataContainer* c = m_container ? m_container : VelmoraApp::dataContainer();
    IVncViewMP* viewer = c ? c->GetVncView() : nullptr;
    if (!viewer) return;
    VNCViewConfig config;
    if (FAILED(viewer->GetViewConfig(&config))) return;
    // Field 12: the zoom in percent, 0 to fit the window.
    if (config.Field[11] == zoom) return;
    config.Field[11] = zoom;
    if (m_shareUi && m_shareUi->vncState() == 2) viewer->SetViewConfig(&config);
}

void ShareControlToolUi::updateControlBtn(int state) {
    m_controlBtnState = state;
    m_controlBtn->setQssState(state == 2 ? 1 : 0, true);
    m_controlBtn->setText(state == 2 ? text("VL90049", "释放控制") : text("VL90048", "申请控制"));
}

void ShareControlToolUi::setViewingText(const QString& viewing) {
    m_viewingText = viewing;
    m_title->setText(viewing);
}

void ShareControlToolUi::onControlBtnClicked() {
    qDebug() << "ShareControlToolUi::onControlBtnClicked" << m_controlBtnState << m_requestPending;
    IConfDataContainer* c = m_container ? m_container : VelmoraApp::dataContainer();
    IUserManager* users = c ? c->GetUserManager() : nullptr;
    IConfMsgWriter* writer = c ? c->GetMsgWriter() : nullptr;
    if (!m_shareUi || !users || !writer || m_shareUi->vncState() != 2) return;
    const DWORD local = users->GetLocalUserID();
    const DWORD sharer = m_shareUi->vncUserId();
    if (m_controlBtnState == 2) {
        writer->WriteVNCControlState(local, sharer, 0);
        return;
    }
    if (m_requestPending) {
        VLToast::getInstance()->showToastOnWidget(window(), text("VL10104", "你已申请,请等待主席同意！"), 1500);
        return;
    }
    // Requested only once the request went out.
    if (SUCCEEDED(writer->WriteVNCControlState(local, sharer, 1))) m_requestPending = true;
}
