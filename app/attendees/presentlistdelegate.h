// PresentListDelegate: the attendee list's delegate. Keeps one PresenterData
// per participant (key: user id in decimal) in step with the meeting
// controller's participant signals, orders them by priority and name, and
// fills the PresentCell rows.
//
// Thread: the UI thread.
#pragma once

#include "conference/confrecords.h"
#include "platform/wintypes.h"
#include "widgets/vllistvidewdelegate.h"

class PresenterData;

class PresentListDelegate : public VLListVidewDelegate {
    Q_OBJECT
public:
    explicit PresentListDelegate(QObject* parent = nullptr);
    ~PresentListDelegate() override;

    QWidget* createItemWidget() override;
    void setItemWidgetByData(VLListViewData* data, QWidget* cell) override;
    void onClick(QWidget* cell, VLListViewData* data, bool selected) override;

    // The rows shown.
    int userCount() const;
    // The audio state an entry holds; 0 without an entry.
    BYTE audioStateOf(DWORD userId) const;
    PresenterData* entry(DWORD userId) const;

    // The row style sheet for an item (selection, fixed rules, avatar).
    static QString rowStyleSheet(bool selected, int terminalType);

signals:
    void sig_datachange();

public slots:
    void slot_userEnter(RoomUserInfo& userInfo);
    void slot_userLeave(RoomUserInfo userInfo);
    void slot_userOnline(RoomUserInfo& userInfo);
    void slot_userAudioState(DWORD dwStateUserID, BYTE bAudioState);
    void slot_userDataState(DWORD dwStateUserID, BYTE bDataState);
    void slot_userVideoState(DWORD dwStateUserID, BYTE bState, BYTE bID);
    void slot_hostNotifySignal(DWORD dwStateUserID);

private:
    void refreshRow(const QString& key);
};
