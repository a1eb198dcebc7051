// ChatsImpl: the chat list's controller (QML type ChatsImpl, reached as
// O_ChatsDataMgr.chatsImpl()). It fills the chat list from the stored
// conversations at login, merges the unread summary, keeps rows current as
// messages and user names arrive, and carries out the chats page's commands.
// Group conversations never become rows. Chat ids are 64-bit throughout.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>

#include "im/imbizservice.h"

class ChatsListModelData;
class ImChatMsgDetail;
class ImNewChatMsg;

class ChatsImpl : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY loadingChanged)
public:
    explicit ChatsImpl(QObject* parent = nullptr);
    ~ChatsImpl() override;

    bool loading() const { return m_loading; }
    void setLoading(bool v);

    // A row template built from a conversation and its last message.
    static void fillRow(ChatsListModelData& row, const ImNewChatMsg& chat, const ImChatMsgDetail& msg);

    Q_INVOKABLE bool loadChats();
    // Opens the chat in the chat window (from the chats page).
    Q_INVOKABLE bool startChats(qulonglong id, int source);
    Q_INVOKABLE bool startMeeting(qulonglong id);
    Q_INVOKABLE bool deleteChats(qulonglong id, int source);
    Q_INVOKABLE bool addToContracts(qulonglong id);
    Q_INVOKABLE bool itemToTop(qulonglong id, int source);

signals:
    void loadingChanged(bool loading);
    void chatsMsgRecived(qulonglong msgClientId, int msgSrouce);
    void sigErrorMsg(QString errorMsg);

public slots:
    void slotNewChatMsg(QVariant newChatMsgVar, QVariant chatMsgDetailVar);
    void slotUnreadChatMsg(QVariant newChatMsgVar, QVariant chatMsgDetailVar);
    void slotChatuser(QVector<quint64> vecDestId, QVector<QString> vecName, QVector<Im::ImUserStateType> vecState);
    void slotAddContactsFinished(bool bResult, qulonglong nUserId, QString strName, QString strErrorMsg);

private:
    bool m_loading = false;
    QSet<quint64> m_pendingAddIds;
};
