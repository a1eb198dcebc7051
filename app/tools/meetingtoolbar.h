// MeetingToolbar: the in-meeting toolbar. This build keeps the role switch,
// the Bramble device button and the recording button that the meeting
// window uses: the recording button starts a recording and, while one runs,
// opens the recording bar above itself.
//
// Thread: the UI thread.
#pragma once

#include <QPointer>
#include <QWidget>

class ChatPushButton;
class ChatUI;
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
    ChatPushButton* chatPushBtn() const { return m_chatPushBtn; }

    // The chat panel the chat button toggles: look 1 while it is open, 0
    // after its close; the first showing places it at 30 % x 25 % of the
    // desktop; Escape in it closes it.
    void setChatUi(ChatUI* chatUi);

    // Where the recorder is read; unset, the application's container.
    void setDataContainer(IConfDataContainer* container) { m_container = container; }
    void setRecordUi(RecordUi* recordUi);
    // Hidden while the meeting is on a Bramble device.
    void hideRecordBtn(bool hide);
    // The recording button takes the recorder's state (0 none, 1 paused,
    // 2 recording).
    void refreshRecordBtn();
    int recordBtnRefreshes() const { return m_recordRefreshes; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onRecordBtnClicked();
    void onChatBtnClicked();
    IConfRecorder* recorder() const;

    VLPushButton* m_r7Btn;
    VLPushButton* m_recordBtn;
    QPointer<RecordUi> m_recordUi;
    ChatPushButton* m_chatPushBtn;
    QPointer<ChatUI> m_chatUi;
    QMetaObject::Connection m_chatClosed;
    IConfDataContainer* m_container = nullptr;
    int m_mode = -1;
    int m_recordRefreshes = 0;
};
