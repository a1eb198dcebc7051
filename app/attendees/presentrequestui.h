// PresentRequestUI: the host's tool window of pending presenter requests, one
// radio row per applying participant (ascending user id), Agree and Refuse.
// Sits at the bottom-right corner of the primary screen; stays hidden while
// the attendee panel shows.
//
// Thread: the UI thread.
#pragma once

#include <QMap>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "conference/confrecords.h"
#include "platform/wintypes.h"
#include "shell/ilanguagechangelistener.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpacerItem;
class QVBoxLayout;
class VlTitleBar;

class PresentRequestUI : public QWidget, public ILanguageChangeListener {
    Q_OBJECT
public:
    explicit PresentRequestUI(QWidget* parent = nullptr);
    ~PresentRequestUI() override;

    void setUserDataState(DWORD userId, BYTE dataState);
    // The attendee panel whose visibility keeps this window hidden.
    void setAttendeePanel(QWidget* panel);
    void onLanguageChanged() override;

    QMap<DWORD, QRadioButton*> rows() const { return m_mapRequestBtn; }
    QVBoxLayout* listLayout() const { return m_pListLayout; }
    QSpacerItem* spacer() const { return m_pSpacer; }
    QPushButton* agreeButton() const;
    QPushButton* refuseButton() const;
    VlTitleBar* titleBar() const;

public slots:
    void BtnAgreeClicked();
    void BtnRefuseClicked();
    void onUserLeave(RoomUserInfo userInfo);

private:
    void addRequest(DWORD userId);
    void removeRequest(DWORD userId);
    void answer(BYTE state);
    QRadioButton* checkedRow() const;

    VlTitleBar* m_pTitleBar = nullptr;
    QLabel* m_pApplyLabel = nullptr;
    QPushButton* m_pAgree = nullptr;
    QPushButton* m_pRefuse = nullptr;
    QScrollArea* m_pScrollArea = nullptr;
    QMap<DWORD, QRadioButton*> m_mapRequestBtn;
    QVBoxLayout* m_pListLayout = nullptr;
    QSpacerItem* m_pSpacer = nullptr;
    QPointer<QWidget> m_attendeePanel;
};
