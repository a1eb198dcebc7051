#include "tools/meetingtoolbar.h"

#include <QDebug>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>

#include "actions/iconfrecorder.h"
#include "conference/iconfdatacontainer.h"
#include "meeting/cmeetingmanager.h"
#include "meeting/recordui.h"
#include "panels/chatpushbutton.h"
#include "panels/chatui.h"
#include "shell/cvllanguagemanager.h"
#include "shell/velmoraapp.h"
#include "shell/vlsignaler.h"
#include "widgets/vlpushbutton.h"

MeetingToolbar::MeetingToolbar(QWidget* parent)
    : QWidget(parent),
      m_r7Btn(new VLPushButton(this)),
      m_recordBtn(new VLPushButton(this)),
      m_chatPushBtn(new ChatPushButton(this)) {
    setObjectName(QStringLiteral("MeetingToolbar"));
    m_r7Btn->setObjectName(QStringLiteral("r7Btn"));
    m_recordBtn->setObjectName(QStringLiteral("recordstart"));
    m_recordBtn->setFixedSize(44, 44);
    m_recordBtn->setToolTip(
        CVLLanguageManager::getInstance()->text(QStringLiteral("VL10224"), QString::fromUtf8("录制")));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_chatPushBtn->getChatBtn()->setQssState(0, true);
    m_chatPushBtn->setToolTip(
        CVLLanguageManager::getInstance()->text(QStringLiteral("VL10402"), QString::fromUtf8("聊天")));
    connect(m_chatPushBtn->getChatBtn(), &QPushButton::clicked, this, &MeetingToolbar::onChatBtnClicked);
    layout->addWidget(m_chatPushBtn);
    layout->addWidget(m_r7Btn);
    layout->addWidget(m_recordBtn);
    connect(m_recordBtn, &QPushButton::clicked, this, &MeetingToolbar::onRecordBtnClicked);
}

IConfRecorder* MeetingToolbar::recorder() const {
    IConfDataContainer* container = m_container ? m_container : VelmoraApp::dataContainer();
    return container ? container->GetRecorder() : nullptr;
}

void MeetingToolbar::setRecordUi(RecordUi* recordUi) { m_recordUi = recordUi; }

void MeetingToolbar::hideRecordBtn(bool hide) { m_recordBtn->setVisible(!hide); }

void MeetingToolbar::refreshRecordBtn() {
    ++m_recordRefreshes;
    IConfRecorder* rec = recorder();
    m_recordBtn->setQssState(rec ? rec->GetRecordState() : 0, true);
}

void MeetingToolbar::onRecordBtnClicked() {
    qDebug() << "MeetingToolbar::onRecordBtnClicked";
    IConfRecorder* rec = recorder();
    if (!rec) return;
    if (rec->GetRecordState() == 0) {
        if (rec->StartRecord() != 1) return;
        if (CMeetingManager* manager = VelmoraApp::meetingManager()) manager->setRecordTipPending(true);
        emit VLSignaler::getInstance()->sig_flustRecordTip();
        return;
    }
    if (!m_recordUi) return;
    const QPoint above = m_recordBtn->mapToGlobal(QPoint(0, 0));
    m_recordUi->move(above.x() + m_recordBtn->width() / 2 - m_recordUi->width() / 2,
                     above.y() - m_recordUi->height() - 4);
    m_recordUi->showPopup();
}

void MeetingToolbar::setChatUi(ChatUI* chatUi) {
    if (m_chatUi) m_chatUi->removeEventFilter(this);
    disconnect(m_chatClosed);
    m_chatUi = chatUi;
    if (!chatUi) return;
    chatUi->installEventFilter(this);
    m_chatClosed =
        connect(chatUi, &MeetingSubUI::closed, this, [this] { m_chatPushBtn->getChatBtn()->setQssState(0, true); });
}

void MeetingToolbar::onChatBtnClicked() {
    if (!m_chatUi) return;
    m_chatPushBtn->getChatBtn()->setQssState(m_chatUi->isHidden() ? 1 : 0, true);
    m_chatUi->setVisible(m_chatUi->isHidden());
    if (!m_chatUi->isVisible()) return;
    m_chatUi->activateWindow();
    if (m_chatUi->isFirstShow()) {
        QScreen* primary = QGuiApplication::primaryScreen();
        const QRect screen = primary ? primary->geometry() : QRect();
        m_chatUi->move(static_cast<int>(0.3 * screen.width()), static_cast<int>(0.25 * screen.height()));
        m_chatUi->clearFirstShow();
    }
}

bool MeetingToolbar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_chatUi && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        m_chatUi->close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
