#include "tools/chatpushbutton.h"

#include <vector>

#include "conference/iconfdatacontainer.h"
#include "config/iconfconfig.h"
#include "shell/coreservices.h"
#include "shell/guicommon.h"
#include "shell/meetingcontroller.h"
#include "shell/meetingside.h"
#include "shell/vlsignaler.h"
#include "shell/vlsignalerguard.h"
#include "tools/chatmessageunreadtip.h"
#include "widgets/vlpushbutton.h"

class ChatPushButtonPrivate {
public:
    explicit ChatPushButtonPrivate(ChatPushButton* owner);
    virtual ~ChatPushButtonPrivate() { disconnectManager(); }

    void updateTipMode();
    void disconnectManager() {
        for (const QMetaObject::Connection& c : connections) QObject::disconnect(c);
        connections.clear();
    }

    ChatPushButton* owner;
    const int buttonSize = 40;
    const int tipSize = 18;
    ChatMessageUnReadTip* tip = nullptr;
    VLPushButton* chatBtn = nullptr;
    std::vector<QMetaObject::Connection> connections;
    VLSignalerGuard guard;
    IConfDataContainer* dataContainer = nullptr;
};

ChatPushButtonPrivate::ChatPushButtonPrivate(ChatPushButton* owner) : owner(owner) {
    chatBtn = new VLPushButton(owner);
    chatBtn->setObjectName(QStringLiteral("chatBtn"));
    chatBtn->setFixedSize(buttonSize, buttonSize);
    chatBtn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    chatBtn->move(0, 0);
    tip = new ChatMessageUnReadTip(owner);
    tip->setObjectName(QStringLiteral("chatmsg_unread_tip"));
    tip->setFixedSize(tipSize, tipSize);
    tip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    tip->setAlignment(Qt::AlignCenter);
    tip->move(chatBtn->x() + chatBtn->width() - tipSize, chatBtn->y() - 5);
    updateTipMode();
    tip->clearCount();
    owner->setFixedSize(buttonSize, buttonSize);
    owner->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QObject::connect(chatBtn, &QPushButton::clicked, tip, &ChatMessageUnReadTip::clearCount, Qt::DirectConnection);
}

void ChatPushButtonPrivate::updateTipMode() {
    IConfDataContainer* c = dataContainer ? dataContainer : CoreServices::dataContainer();
    IConfConfig* config = c ? c->GetConfig() : nullptr;
    MsgNotifyParam p;
    if (config)
        config->ReadMsgNotifyParam(p);
    else
        p.ChatMsgHotShow = 1;  // the setting's default
    if (p.ChatMsgHotShow != 0)
        tip->showCountMode();
    else
        tip->showMarkMode();
}

ChatPushButton::ChatPushButton(QWidget* parent) : QWidget(parent), d(new ChatPushButtonPrivate(this)) {
    setMeetingManager(MeetingSide::meetingManager());
    setAttribute(Qt::WA_AlwaysShowToolTips);
    d->guard.connect(VLSignaler::getInstance(), &VLSignaler::sig_setting_messageChanged, this,
                     &ChatPushButton::msgSettingChange);
    GuiCommon::setWidgetQss(this, QStringLiteral("chatpushbutton.qss"));
}

ChatPushButton::~ChatPushButton() { delete d; }

VLPushButton* ChatPushButton::getChatBtn() const { return d->chatBtn; }
ChatMessageUnReadTip* ChatPushButton::unreadTip() const { return d->tip; }

void ChatPushButton::setDataContainer(IConfDataContainer* container) {
    d->dataContainer = container;
    d->updateTipMode();
}

void ChatPushButton::setMeetingManager(QObject* manager) {
    d->disconnectManager();
    if (!manager) return;
    // By the signal's name, so that the panels need not include the controller.
    d->connections.push_back(
        QObject::connect(manager, SIGNAL(chatMsg(int, int, QColor, QString, long, QString, long, QString, QFont)), this,
                         SLOT(countMessage()), Qt::DirectConnection));
}

void ChatPushButton::countMessage() {
    if (d->chatBtn->qssState() == 0) d->tip->addMessage();
}

void ChatPushButton::msgSettingChange() { d->updateTipMode(); }
