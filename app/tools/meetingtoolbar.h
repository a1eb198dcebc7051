// MeetingToolbar: the in-meeting toolbar. This build keeps the role switch,
// the Bramble device button and the recording button that the meeting
// window uses: the recording button starts a recording and, while one runs,
// opens the recording bar above itself.
//
// Thread: the UI thread.
#pragma once

#include <QPointer>
#include <QWidget>

class IConfDataContainer;
class IConfRecorder;
class RecordUi;
class VLPushButton;

class MeetingToolbar : public QWidget {
    Q_OBJECT
public:
    explicit MeetingToolbar(QWidget* parent = nullptr);

    // 0 host, 1 presenter, 2 participant, 3 share mode; -1 before any switch.
    void switchTo(int mode) { m_mode = mode; }
    int mode() const { return m_mode; }
    VLPushButton* getR7Btn() const { return m_r7Btn; }
    VLPushButton* recordBtn() const { return m_recordBtn; }

    // Where the recorder is read; unset, the application's container.
    void setDataContainer(IConfDataContainer* container) { m_container = container; }
    void setRecordUi(RecordUi* recordUi);
    // Hidden while the meeting is on a Bramble device.
    void hideRecordBtn(bool hide);
    // The recording button takes the recorder's state (0 none, 1 paused,
    // 2 recording).
    void refreshRecordBtn();
    int recordBtnRefreshes() const { return m_recordRefreshes; }

private:
    void onRecordBtnClicked();
    IConfRecorder* recorder() const;

    VLPushButton* m_r7Btn;
    VLPushButton* m_recordBtn;
    QPointer<RecordUi> m_recordUi;
    IConfDataContainer* m_container = nullptr;
    int m_mode = -1;
    int m_recordRefreshes = 0;
};
