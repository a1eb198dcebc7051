#include "tools/sharecontroltoolui.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>

#include "conference/confmsgwriter.h"
#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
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
    updateControlBtn(0);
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
