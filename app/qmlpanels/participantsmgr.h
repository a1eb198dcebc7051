// ParticipantsMgr: process-wide object behind the QML participants panel (context property);
// no members until the in-meeting panels issue fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class ParticipantsMgr : public QObject {
    Q_OBJECT
public:
    static ParticipantsMgr* createInstance();
    static ParticipantsMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~ParticipantsMgr() override;

private:
    explicit ParticipantsMgr(QObject* parent = nullptr);
};
