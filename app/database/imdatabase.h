// ImDatabase: the logged-in user's chat store, "imdb_<user id>.db" in the
// stores' folder: one-to-one and group messages, the chat list's summaries,
// the oldest server id per conversation and a cache of user names and
// addresses. Opened at login, closed (and its connection removed) at logout;
// every operation refuses unless the open file is the logged-in user's.
//
// Thread: the UI thread (the connection is opened and used there).
#pragma once

#include <QObject>
#include <QString>
#include <QVector>
#include <memory>

#include "database/imchatmsgdetail.h"
#include "database/imnewchatmsg.h"

struct ImDatabasePrivate;

class ImDatabase : public QObject {
    Q_OBJECT
public:
    static ImDatabase* createInstance();
    static ImDatabase* getInstance();
    static void destroyInstance();
    ~ImDatabase() override;

    // Opens the logged-in user's file; with nobody logged in nothing is made.
    // Opening the open file again does nothing.
    bool open();
    void close();
    // The user whose file is open; 0 when closed.
    quint64 openUser() const;
    QString path() const;

    // Messages.
    bool saveChatMsg(const ImChatMsgDetail& msg);
    bool saveChatMsgs(const QVector<ImChatMsgDetail>& msgs);
    bool deleteChatMsg(int msgSource, const QString& localMsgUuid);
    bool updateChatMsgId(const ImChatMsgDetail& msg);
    // At most count messages, newest first. maxMsgId 0: the newest page,
    // unconfirmed own messages included; else confirmed ids up to maxMsgId.
    bool queryChatMsgs(quint64 destId, int msgSource, quint64 maxMsgId, int count, QVector<ImChatMsgDetail>& out);
    bool queryChatMsgByGuid(int msgSource, const QString& localMsgUuid, ImChatMsgDetail& out);
    quint64 minMsgId(quint64 destId, int msgSource);

    // Conversation summaries.
    bool saveNewChatMsg(const ImNewChatMsg& msg);
    bool saveNewChatMsgs(const QVector<ImNewChatMsg>& msgs);
    bool updateNewChatMsgNames(const QVector<quint64>& destIds, const QVector<int>& msgSources,
                               const QVector<QString>& names);
    bool deleteNewChatMsg(quint64 destId, int msgSource);
    bool queryNewChatMsg(quint64 destId, int msgSource, ImNewChatMsg& out);
    bool queryUserChatIds(QVector<quint64>& out);
    bool queryNewChatMsgDetails(QVector<ImNewChatMsg>& chats, QVector<ImChatMsgDetail>& lastMsgs);
    bool saveFinalMsgId(quint64 destId, int msgSource, quint64 finalMsgId);
    quint64 finalMsgId(quint64 destId, int msgSource);

    // User cache.
    bool saveUsers(const QVector<quint64>& userIds, const QVector<QString>& emails, const QVector<QString>& names);
    bool queryUserEmail(quint64 userId, QString& email);
    bool queryUserIdByEmail(const QString& email, quint64& userId);
    bool queryUser(quint64 userId, QString& email, QString& displayName);

private:
    ImDatabase();
    std::unique_ptr<ImDatabasePrivate> m_d;
};
