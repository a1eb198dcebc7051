// ParticipantsMgr: the process-wide owner of one ParticipantsModel, published
// to QML as "O_ParticipantsMgr". The model starts empty.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class ParticipantsModel;

class ParticipantsMgr : public QObject {
    Q_OBJECT
public:
    static ParticipantsMgr* createInstance();
    static ParticipantsMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~ParticipantsMgr() override;

    // The manager's model; it stays owned by the manager.
    Q_INVOKABLE ParticipantsModel* participantsModel() const { return m_model; }

private:
    explicit ParticipantsMgr(QObject* parent = nullptr);

    ParticipantsModel* m_model = nullptr;
};
