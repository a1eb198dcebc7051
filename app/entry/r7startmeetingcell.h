// R7StartMeetingCell: one row of the device chooser's list: the PC, or one of
// the user's free Bramble devices. Display only.
//
// Thread: the UI thread.
#pragma once

#include <QWidget>
#include <cstdint>

#include "devices/r7records.h"
#include "shell/ilanguagechangelistener.h"

class QFrame;
class QLabel;
class QVBoxLayout;

class R7StartMeetingCell : public QWidget, public ILanguageChangeListener {
    Q_OBJECT
public:
    explicit R7StartMeetingCell(QWidget* parent = nullptr);
    ~R7StartMeetingCell() override;

    void setPcDevice();
    void setDeviceInfo(R7::R7DeviceInfo info);
    void setChecked(bool checked);
    // Low 32 bits of the device id; 0 for the PC row.
    int32_t deviceId() const;
    void clearDeviceInfo();
    unsigned kind() const { return m_kind; }

    void onLanguageChanged() override { updateUi(); }

private:
    void updateUi();

    struct Form {
        QVBoxLayout* verticalLayout = nullptr;
        QWidget* widget = nullptr;
        QLabel* deviceIDLabel = nullptr;
        QLabel* devicePictrueLabel = nullptr;
        QLabel* deviceNameLabel = nullptr;
        QFrame* line = nullptr;
        QLabel* label_checkImg = nullptr;
    };
    Form m_ui;
    R7::R7DeviceInfo m_info;
    unsigned m_kind = 0;
};
