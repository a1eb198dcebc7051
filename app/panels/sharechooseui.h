// ShareChooseUI: the small popup in which the presenter picks what to share:
// a screen or the whiteboard. A pick hides the popup and starts sharing (or,
// while a screen is shared, moves the sharing to another screen) through the
// meeting controller; the floating share toolbar then takes over.
//
// Thread: the UI thread.
#pragma once

#include <QPointer>

#include "shell/ilanguagechangelistener.h"
#include "widgets/floatchildui.h"

class IConfDataContainer;
class MeetingController;
class QPushButton;

class ShareChooseUI : public FloatChildUi, public ILanguageChangeListener {
    Q_OBJECT
public:
    static constexpr int kToastMs = 1500;

    explicit ShareChooseUI(QWidget* parent = nullptr);
    ~ShareChooseUI() override;

    // The controller and container the choice reads; unset, the
    // application's.
    void setMeetingManager(MeetingController* manager) { m_manager = manager; }
    void setDataContainer(IConfDataContainer* container) { m_container = container; }

    QPushButton* shareScreenBtn() const { return m_screenBtn; }
    QPushButton* shareWBBtn() const { return m_wbBtn; }

    void onLanguageChanged() override;

signals:
    void sig_shareScreen();
    void sig_shareWhiteBoard();

public slots:
    void shareScreenBtnClicked();
    void shareWBbtnClicked();
    void slotSelectScreenIndex(int nScreenIndex);

private:
    MeetingController* manager() const;
    IConfDataContainer* container() const;

    QPointer<MeetingController> m_manager;
    IConfDataContainer* m_container = nullptr;
    QPushButton* m_screenBtn = nullptr;
    QPushButton* m_wbBtn = nullptr;
};
