// meetingCall: handler of meeting invitations carried over IM. Until the IM
// issue lands it only exists; the main window's object keeps one per process.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class meetingCall : public QObject {
    Q_OBJECT
public:
    explicit meetingCall(QObject* parent = nullptr);
    ~meetingCall() override;
};
