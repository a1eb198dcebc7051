// ChatsContentImpl: the chat window's view-model (QML type ChatsContentImpl,
// reached as O_ChatsDataMgr.chatsContentImpl()). It opens and closes chats in
// the window, selects them (marking them read and loading their newest page),
// pages back through history, sends and resends messages and follows their
// send state by GUID. What the window shows of a chat lives in the chat
// list's row and its message model; this object owns the open-chats list.
// Chat ids are 64-bit throughout. The data manager must exist when it is
// constructed (its adapter's signals are connected here).
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVariant>

#include "im/imbizservice.h"

class ChatsOpenListModel;

class ChatsContentImpl : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY loadingChanged)
    // False while the connection to the IM service is lost: presence is not
    // known then, and messages cannot be sent.
    Q_PROPERTY(bool imConnected READ imConnected NOTIFY imConnectedChanged)
public:
    static constexpr int kPageSize = 20;

    explicit ChatsContentImpl(QObject* parent = nullptr);
    ~ChatsContentImpl() override;

    bool loading() const { return m_loading; }
    bool imConnected() const { return m_imConnected; }
    // Always emits.
    void setLoading(bool v);

    Q_INVOKABLE ChatsOpenListModel* chatsOpenListModel() const { return m_openList; }
    Q_INVOKABLE bool sendChatMsg(qint64 id, int source, QString msg);
    Q_INVOKABLE bool reSendChatMsg(qint64 id, int source, int index);
    Q_INVOKABLE bool startMeeting(qint64 id);
    Q_INVOKABLE bool closeChat(int index, qint64 id, int source);
    Q_INVOKABLE bool switchChat(qint64 id, int source, bool bSelect);
    Q_INVOKABLE bool addChatsUser(qint64 id, int source, uint from);
    Q_INVOKABLE bool loadHistoryChatsMsg(qint64 id, int source, int flag);
    Q_INVOKABLE bool itemToTop(qint64 id, int source);
    Q_INVOKABLE bool closeAllChat();
    Q_INVOKABLE bool openContactsDetail(qint64 id, bool isFriend);

signals:
    void loadingChanged(bool loading);
    void imConnectedChanged(bool connected);
    void chatsContentViewAtEnd(qint64 msgClientId, int msgSrouce);
    void loadHistoryMsgEnd(qint64 msgClientId, int msgSrouce);

public slots:
    void slotChatMsgFinished(int nFlag, bool bResult, qulonglong nDestId, Im::ImMsgSource msgSource,
                             QVariant chatMsgDetailVar);
    void slotSendSuccess(bool bResult, QVariant chatMsgDetailVar);
    void slotUserInfo(bool bResult, QVariant userInfoVar);

private:
    bool m_loading = false;
    bool m_imConnected = true;
    ChatsOpenListModel* m_openList = nullptr;
    // Chats whose first page is asked for and has not arrived: selecting
    // one again asks no second time (the page would show twice).
    QSet<QPair<quint64, int>> m_firstPagePending;
};
