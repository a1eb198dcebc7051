// JoinRequestUI: the host's tool window of participants knocking on the
// locked room, one check-box row each (ascending user id), with Agree,
// Refuse and Select all. Only the host sees knocks; a repeated knock updates
// the participant's row.
//
// Thread: the UI thread.
#pragma once

#include <QMap>
#include <QWidget>

#include "platform/wintypes.h"
#include "shell/ilanguagechangelistener.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpacerItem;
class QVBoxLayout;
class VlTitleBar;

class JoinRequestUI : public QWidget, public ILanguageChangeListener {
    Q_OBJECT
public:
    explicit JoinRequestUI(QWidget* parent = nullptr);
    ~JoinRequestUI() override;

    // False when the local user is not the host (nothing is shown).
    bool addKnockUser(DWORD userId, const char16_t* displayName);
    void removeKnockUser(DWORD userId);
    void onLanguageChanged() override;

    QMap<DWORD, QCheckBox*> rows() const { return m_mapKnockBox; }
    QVBoxLayout* listLayout() const { return m_pListLayout; }
    QSpacerItem* spacer() const { return m_pSpacer; }
    QPushButton* agreeButton() const { return m_pAgree; }
    QPushButton* refuseButton() const { return m_pRefuse; }
    QCheckBox* selectAllBox() const { return m_pSelectAll; }
    VlTitleBar* titleBar() const { return m_pTitleBar; }

public slots:
    void BtnAgreeClicked();
    void BtnRefuseClicked();
    void BtnSelectAllClicked();
    void CloseWidget();
    void slotUserCheckedState(int nState);

private:
    void answerChecked(int allow);
    void refuseAll();

    VlTitleBar* m_pTitleBar = nullptr;
    QLabel* m_pApplyLabel = nullptr;
    QPushButton* m_pAgree = nullptr;
    QPushButton* m_pRefuse = nullptr;
    QCheckBox* m_pSelectAll = nullptr;
    QScrollArea* m_pScrollArea = nullptr;
    QMap<DWORD, QCheckBox*> m_mapKnockBox;
    QVBoxLayout* m_pListLayout = nullptr;
    QSpacerItem* m_pSpacer = nullptr;
};
