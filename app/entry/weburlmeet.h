// WebUrlMeet: launch-link handler. Until the meeting entry issue lands a link
// only asks for the welcome window; the UDP listener is not started.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QString>

class LoginImpl;

class WebUrlMeet : public QObject {
    Q_OBJECT
public:
    explicit WebUrlMeet(QObject* parent = nullptr);
    void startListener();
    void setLoginImpl(LoginImpl* login) { m_pLoginImpl = login; }
    void webUrlProcess(const QString& link);
    void resumePending() {}
    int processedLinks() const { return m_processed; }
    bool listenerStarted() const { return m_listenerStarted; }

private:
    LoginImpl* m_pLoginImpl = nullptr;
    int m_processed = 0;
    bool m_listenerStarted = false;
};
