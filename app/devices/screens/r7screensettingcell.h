// R7ScreenSettingCell: one extended display's row of the split-screen dialog:
// its switch (carrying the title), the identify button, the choice between
// participants' video and the desktop or whiteboard, and the button that
// opens the participant chooser. The row sends nothing to the meeting
// controller itself: it reports by signals, which the page turns into calls.
//
// Thread: the UI thread.
#pragma once

#include <QVector>
#include <QWidget>
#include <memory>

#include "conference/confrecords.h"
#include "shell/ilanguagechangelistener.h"

class QButtonGroup;
class QCheckBox;
class QPushButton;
class QRadioButton;
class R7ScreenSettingCellPrivate;

class R7ScreenSettingCell : public QWidget, public ILanguageChangeListener {
    Q_OBJECT
public:
    explicit R7ScreenSettingCell(QWidget* parent = nullptr);
    ~R7ScreenSettingCell() override;

    void setScreen(int index, bool isPrimary);
    void setScreenChecked(bool on);
    // The radio buttons follow the controller's display type and the local
    // user's presenter state.
    void refreshState();
    void setUsers(const QVector<long>& ids);
    QVector<long> users() const;
    void refreshVideoText();
    void setControlsEnabled(bool on);
    // Shows the display's number on that display for 3000 ms (not prolonged
    // by a second call meanwhile; the time runs on VLDelayTimer, so a
    // VLManualClock moves it).
    void showIdentify();

    int screenIndex() const;
    bool identifyShown() const;
    QWidget* identifyWindow() const;
    QCheckBox* switchBox() const;
    QPushButton* identifyButton() const;
    QRadioButton* videoRadio() const;
    QRadioButton* deskRadio() const;
    QPushButton* selectVideoButton() const;

    void onLanguageChanged() override;

signals:
    void signal_selectDeskOrWB();
    void signal_selectDeskOrVideo();
    void signal_selectVideoBtnClick();
    void signal_checkedDisplayScreen(bool bChecked);

public slots:
    void onUserLeave(RoomUserInfo userInfo);
    void OnUserDataState(DWORD dwStateUserID, BYTE bDataState);

private:
    friend class R7ScreenSettingCellPrivate;
    std::unique_ptr<R7ScreenSettingCellPrivate> m_d;
};
