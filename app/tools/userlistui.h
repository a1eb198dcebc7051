// UserListUi: the sharer's popup that hands remote control of the shared
// screen to one of the other online participants (radio buttons, the holder
// checked) or takes it back (the release button, shown while somebody holds
// control).
//
// Thread: the UI thread.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "platform/wintypes.h"
#include "shell/ilanguagechangelistener.h"

class IConfDataContainer;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

class UserListUi : public QWidget, public ILanguageChangeListener {
    Q_OBJECT
public:
    static constexpr int kNameWidth = 100;

    explicit UserListUi(QWidget* parent = nullptr);
    ~UserListUi() override;

    // Where the participants are read and the requests written, and whether
    // the screen host of the toolbar that holds this list runs; unset, the
    // application's.
    void setDataContainer(IConfDataContainer* container) { m_container = container; }
    void setScreenHostCheck(std::function<bool()> running) { m_screenHostRunning = std::move(running); }

    // Lists the other online participants and shows the popup when there is
    // at least one.
    void showUserList();
    void clearControlUser() { m_controlUserId = 0; }
    DWORD controlUserId() const { return m_controlUserId; }
    QPushButton* releaseBtn() const { return m_releaseBtn; }
    const QList<QRadioButton*>& radioButtons() const { return m_radioButtons; }

    void onLanguageChanged() override;

public slots:
    void onRadioBtnClicked();
    void onReleaseBtnClicked();
    void onShareControlStateChange(DWORD dwSrcUserID, BYTE bState);

private:
    IConfDataContainer* container() const;
    void clearRadioButtons();

    QVBoxLayout* m_layout = nullptr;
    DWORD m_controlUserId = 0;
    QPushButton* m_releaseBtn = nullptr;
    QList<QRadioButton*> m_radioButtons;
    IConfDataContainer* m_container = nullptr;
    std::function<bool()> m_screenHostRunning;
    QMetaObject::Connection m_stateConnection;
};
