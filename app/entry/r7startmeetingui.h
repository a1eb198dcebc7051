// R7StartMeetingUI: asks where a meeting is held, on this PC or on one of the
// user's free Bramble devices; before a meeting it decides where a started
// meeting runs, during one it moves the meeting. Takes control of a chosen
// device through the device service, with a check code when asked.
//
// Each use (each showing) starts with cleared flags, and only the answer for
// the device asked last is acted on: a late answer after a cancel or for an
// earlier device moves nothing.
//
// Thread: the UI thread.
#pragma once

#include <QDialog>
#include <QMap>
#include <QVector>
#include <cstdint>
#include <memory>

#include "devices/r7records.h"
#include "shell/ilanguagechangelistener.h"
#include "shell/vlsignalerguard.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class R7CheckUI;
class R7StartMeetingCell;
class VLLoadingWidget;
class VlTitleBar;

class R7StartMeetingUI : public QDialog, public ILanguageChangeListener {
    Q_OBJECT
public:
    explicit R7StartMeetingUI(QWidget* parent = nullptr);
    ~R7StartMeetingUI() override;

    void resetDeviceList();
    // Only the PC entry, to bring a meeting back from a device when the
    // device list cannot be asked for.
    void showPcOnly() { resetDeviceList(); }
    void clearClosedByOther();
    void closeByOther();
    bool isClosedByOther() const { return m_closedByOther; }
    bool isConfirmed() const { return m_confirmed; }
    bool isPcChosen() const { return m_pcChosen; }
    int32_t selectedDeviceId() const { return m_selectedDeviceId; }
    R7CheckUI* checkUi() const { return m_pCheckUi.get(); }
    VLLoadingWidget* spinner() const { return m_pSpinner; }

    // Older names of closeByOther / isClosedByOther.
    void closeSilently() { closeByOther(); }
    bool closedSilently() const { return isClosedByOther(); }

    void onLanguageChanged() override;

signals:
    void requestMeeting(bool r7, uint64_t r7id);
    void cancelMeeting();

public slots:
    void onConfirmBtnClicked();
    void onCancelBtnClicked();
    void onListItemActived(QListWidgetItem* item);
    void onGetR7ControlBack(uint64_t r7id, bool sucess, R7::User::GetR7ControlRsp rsp);
    void onLocalFreeR7DeviceBack(QVector<R7::R7DeviceInfo> vecR7Device, bool isStartMeeting);
    void onLocalFreeR7DeviceBack(QVector<R7::R7DeviceInfo> vecR7Device);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void clearDeviceList();
    void addPcRow();
    void addDeviceRow(const R7::R7DeviceInfo& info);
    void requestR7Control();
    void leaveDeviceMeeting();
    void showBox(const char* key, const char* def, std::function<void()> reply);

    struct Form {
        VlTitleBar* titileWidget = nullptr;
        QListWidget* listWidget = nullptr;
        QPushButton* confirmBtn = nullptr;
        QPushButton* cancelBtn = nullptr;
        QLabel* lbl_devicelist = nullptr;
    };
    VLSignalerGuard m_guard;
    QMap<QListWidgetItem*, R7StartMeetingCell*> m_rows;
    R7StartMeetingCell* m_pMarkedRow = nullptr;
    bool m_confirmed = false;
    bool m_pcChosen = false;
    bool m_closedByOther = false;
    bool m_firstRequest = true;
    // The device whose control answer is awaited; all ones when none.
    uint64_t m_pendingR7Id = UINT64_MAX;
    Form m_ui;
    std::unique_ptr<R7CheckUI> m_pCheckUi;
    int32_t m_selectedDeviceId = 0;
    VLLoadingWidget* m_pSpinner = nullptr;  // child of the dialog
};
