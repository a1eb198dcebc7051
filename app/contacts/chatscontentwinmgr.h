// ChatsContentWinMgr: manager of the chat window (context property
// O_ChatsContentWinMgr). It remembers which chat the window is to show
// (clientId, source, from) and loads ChatWin.qml on the first show. Every
// setter emits, even when the value is unchanged; clientId is 64-bit
// (-1 before any chat starts).
//
// Thread: the UI thread.
#pragma once

#include "shell/vlquickwinmgr.h"

class ChatsContentWinMgr : public VlQuickWinMgr {
    Q_OBJECT
    Q_PROPERTY(qint64 clientId READ clientId WRITE setClientId NOTIFY clientIdChanged)
    Q_PROPERTY(int source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(uint from READ from WRITE setFrom NOTIFY fromChanged)
public:
    static ChatsContentWinMgr* createInstance();
    static ChatsContentWinMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~ChatsContentWinMgr() override;

    qint64 clientId() const { return m_clientId; }
    int source() const { return m_source; }
    uint from() const { return m_from; }
    void setClientId(qint64 id);
    void setSource(int source);
    void setFrom(uint from);

    // The three setters in order, then currentChatInfoChanged.
    Q_INVOKABLE void setCurrentChatInfo(qint64 id, int source, uint from);

    void onHidden() override {}
    void createWindow() override;

signals:
    void clientIdChanged(qint64 id);
    void sourceChanged(int source);
    void currentChatInfoChanged(qint64 id, int source, uint from);
    void fromChanged(uint from);

private:
    explicit ChatsContentWinMgr(QObject* parent = nullptr);
    qint64 m_clientId = -1;
    int m_source = 0;
    uint m_from = 0;
};
