// VLMeetingee: the address input of the in-meeting invitation window: its
// completion list holds the addresses the signed-in account has invited
// before (meetingee table), and the addresses entered are added to it: on
// saveInvitees when asked to save on demand, else when it is destroyed.
//
// Thread: the UI thread.
#pragma once

#include "invite/emailinputter.h"

class QStandardItemModel;

class VLMeetingee : public EmailInputter {
public:
    explicit VLMeetingee(QWidget* parent = nullptr);
    ~VLMeetingee() override;

    void setSaveInvitees(bool on);
    // Flag off: false, nothing stored; on: the chips' addresses are stored.
    bool saveInvitees();
    void reloadInvitees();
    QStandardItemModel* knownAddresses() const { return m_model; }

private:
    void loadInvitees();
    void storeInvitees();

    bool m_saveOnDemand = false;
    QString m_account;
    QStandardItemModel* m_model = nullptr;
};
