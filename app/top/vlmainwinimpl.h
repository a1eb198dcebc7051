// VlMainWinImpl: the object behind the home window's menus; reacts to
// meeting-list news and keeps the IM meeting-call handler once the IM login
// has succeeded.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class OmsUrlConfig;
class meetingCall;

class VlMainWinImpl : public QObject {
    Q_OBJECT
public:
    explicit VlMainWinImpl(QObject* parent = nullptr);
    ~VlMainWinImpl() override;

    Q_INVOKABLE void myPlan();
    Q_INVOKABLE void updatePlan();
    Q_INVOKABLE void logout();
    Q_INVOKABLE void brambleDevice();
    Q_INVOKABLE void systemSetting();
    Q_INVOKABLE void onlineSupport();
    Q_INVOKABLE void help();
    Q_INVOKABLE void checkUpdate();
    Q_INVOKABLE void about();

    // Creates the meeting-call handler the first time; later logins keep it.
    void createMeetingCall();
    meetingCall* meetingCallObject() const;

signals:
    void sigToastMsg(QString toastMsg);
    void signalNewMeetingMsg();

public slots:
    void slotRecvMeetingMsg();
    void slotMeetingScheduleResponse(bool success, bool reEdit, QString message, uint roomId, bool bRepeat);
    void slotNeedFlushMeetingList();

private:
    static OmsUrlConfig* configuredPages();
    // False, with a toast saying so, for an address the configuration leaves empty.
    bool hasAddress(const QString& address);

    struct Private;
    std::unique_ptr<Private> m_d;
};
