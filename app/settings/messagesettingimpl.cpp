/*
 * Keeps the chat message options as a working copy between load() and save(). load() reads them
 * from the conference configuration, settles on a folder and publishes the values through the
 * setters. save() merges them back into the stored record and then signals the change.
 */
#include "settings/messagesettingimpl.h"

#include <QDir>

#include "conference/iconfdatacontainer.h"
#include "config/iconfconfig.h"
#include "settings/settingsenv.h"
#include "shell/appservices.h"
#include "shell/guicommon.h"
#include "shell/vlsignaler.h"

class MessageSettingImplPrivate {
public:
    explicit MessageSettingImplPrivate(MessageSettingImpl* owner) : q(owner) {}

    // Looked up afresh on each call and null while there is no container, so callers test the
    // result before using it.
    static IConfConfig* config() {
        IConfDataContainer* container = SettingsEnv::container();
        return container != nullptr ? container->GetConfig() : nullptr;
    }

    MessageSettingImpl* q;
    bool showNewMsg = true;
    bool autoSaveMsg = true;
    // Filled by load(); no drive root on this desktop.
    QString msgPath;
};

MessageSettingImpl::MessageSettingImpl(QObject* parent)
    : QObject(parent), d(std::make_unique<MessageSettingImplPrivate>(this)) {}

MessageSettingImpl::~MessageSettingImpl() = default;

bool MessageSettingImpl::showNewMsg() const { return d->showNewMsg; }
bool MessageSettingImpl::autoSaveMsg() const { return d->autoSaveMsg; }
QString MessageSettingImpl::msgPath() const { return d->msgPath; }

void MessageSettingImpl::setShowNewMsg(bool bol) {
    d->showNewMsg = bol;
    emit showNewMsgChanged(bol);
}

void MessageSettingImpl::setAutoSaveMsg(bool bol) {
    d->autoSaveMsg = bol;
    emit autoSaveMsgChanged(bol);
}

void MessageSettingImpl::setMsgPath(QString str) {
    d->msgPath = str;
    emit msgPathChanged(str);
}

QString MessageSettingImpl::defaultFolder() {
    return QDir::fromNativeSeparators(AppServices::dataDirectory()) + QStringLiteral("/Chat");
}

bool MessageSettingImpl::load() {
    // With no configuration to read, the values come from the defaults of MsgNotifyParam, and the
    // page is filled all the same.
    MsgNotifyParam param;
    if (IConfConfig* cfg = MessageSettingImplPrivate::config()) cfg->ReadMsgNotifyParam(param);
    setShowNewMsg(param.ChatMsgHotShow != 0);
    setAutoSaveMsg(param.SaveChatMsg != 0);
    QString path = GuiCommon::wstringToQString(param.ChatMsgSavePath);
    // The default becomes the page's own value, so the next save() stores it as an explicit path.
    if (path.isEmpty()) path = defaultFolder();
    // A folder that cannot be made is shown and stored anyway.
    if (!QDir(path).exists()) QDir().mkdir(path);
    setMsgPath(path);
    return true;
}

bool MessageSettingImpl::save() {
    if (IConfConfig* cfg = MessageSettingImplPrivate::config()) {
        MsgNotifyParam param;
        // Read first, so that fields this page does not edit keep their stored values when the
        // whole record is written back.
        cfg->ReadMsgNotifyParam(param);
        param.ChatMsgSavePath = GuiCommon::qstringToWString(d->msgPath);
        param.ChatMsgHotShow = d->showNewMsg ? 1 : 0;
        param.SaveChatMsg = d->autoSaveMsg ? 1 : 0;
        cfg->WriteMsgNotifyParam(param);
    }
    // Sent even when there was no configuration to write to.
    emit VLSignaler::getInstance()->sig_setting_messageChanged();
    return true;
}

bool MessageSettingImpl::reset() { return true; }

QUrl MessageSettingImpl::folderUrl(const QString& path) const { return SettingsEnv::folderUrl(path); }

QString MessageSettingImpl::localPath(const QUrl& url) const { return SettingsEnv::localPath(url); }
