// ChatsListModelData: one chat of the chat list (QML type
// ChatsListModelData). A chat is keyed by (clientId, source): the partner's
// 64-bit user or group id and 0 one-to-one, 1 group. The row owns its
// message model (contentModel). Setters always emit; copies take every
// value but userState.
//
// Thread: the UI thread.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <memory>

class ChatsContentModel;

class ChatsListModelData : public QObject {
    Q_OBJECT
    Q_PROPERTY(qulonglong clientId READ clientId WRITE setClientId NOTIFY clientIdChanged)
    Q_PROPERTY(QString clientName READ clientName WRITE setClientName NOTIFY clientNameChanged)
    Q_PROPERTY(int source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QDateTime lastMsgTime READ lastMsgTime WRITE setLastMsgTime NOTIFY lastMsgTimeChanged)
    Q_PROPERTY(QString lastMsgContent READ lastMsgContent WRITE setLastMsgContent NOTIFY lastMsgContentChanged)
    Q_PROPERTY(int unReadCount READ unReadCount WRITE setUnReadCount NOTIFY unReadCountChanged)
    Q_PROPERTY(ChatsContentModel* contentModel READ contentModel WRITE setContentModel NOTIFY contentModelChanged)
    Q_PROPERTY(qulonglong lastMsgId READ lastMsgId WRITE setLastMsgId NOTIFY lastMsgIdChanged)
    Q_PROPERTY(int userState READ userState WRITE setUserState NOTIFY userStateChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool isFriend READ isFriend WRITE setIsFriend NOTIFY isFriendChanged)
    Q_PROPERTY(QString headColor READ headColor WRITE setHeadColor NOTIFY headColorChanged)
    Q_PROPERTY(bool temporary READ temporary WRITE setTemporary NOTIFY temporaryChanged)
    Q_PROPERTY(bool loaded READ loaded WRITE setLoaded NOTIFY loadedChanged)
public:
    explicit ChatsListModelData(QObject* parent = nullptr);
    // A copy without parent of every value but userState; emits nothing.
    ChatsListModelData(const ChatsListModelData& other);
    ~ChatsListModelData() override;
    // Every value but userState, through the setters.
    void copyFrom(const ChatsListModelData& other);
    // Compares every value but userState.
    bool operator==(const ChatsListModelData& other) const;

    qulonglong clientId() const;
    QString clientName() const;
    int source() const;
    QDateTime lastMsgTime() const;
    QString lastMsgContent() const;
    int unReadCount() const;
    ChatsContentModel* contentModel() const;
    qulonglong lastMsgId() const;
    int userState() const;
    bool active() const;
    bool isFriend() const;
    QString headColor() const;
    bool temporary() const;
    bool loaded() const;

    void setClientId(qulonglong v);
    void setClientName(const QString& v);
    void setSource(int v);
    void setLastMsgTime(const QDateTime& v);
    void setLastMsgContent(const QString& v);
    void setUnReadCount(int v);
    void setContentModel(ChatsContentModel* v);
    void setLastMsgId(qulonglong v);
    void setUserState(int v);
    void setActive(bool v);
    void setIsFriend(bool v);
    void setHeadColor(const QString& v);
    void setTemporary(bool v);
    void setLoaded(bool v);

signals:
    void clientIdChanged(qulonglong id);
    void clientNameChanged(QString name);
    void sourceChanged(int source);
    void lastMsgTimeChanged(QDateTime time);
    void lastMsgContentChanged(QString msg);
    void unReadCountChanged(int count);
    void activeChanged(int active);
    void contentModelChanged(ChatsContentModel* model);
    void userStateChanged(int state);
    void isFriendChanged(bool isFriend);
    void headColorChanged(QString headColor);
    void temporaryChanged(bool temp);
    void lastMsgIdChanged(qulonglong id);
    void loadedChanged(bool loaded);

private:
    struct Data;
    std::unique_ptr<Data> m_d;
};
