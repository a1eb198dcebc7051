// R7SScreenSelect: the modal chooser of the participants whose video one
// extended display shows. The left list follows the meeting (joins in
// batches 500 ms after the last, leaves at once); clicking a participant
// chooses it; a chosen one leaves by its remove icon. The page prepares it
// with init, runs it with exec and reads isAccepted and selectedUserIds.
//
// Thread: the UI thread.
#pragma once

#include <QDialog>
#include <QVector>
#include <memory>

#include "conference/confrecords.h"
#include "shell/ilanguagechangelistener.h"

class QLabel;
class QListWidget;
class QPushButton;
class R7SScreenListDelegate;
class R7SScreenSelectPrivate;
class VLListView;
class VlTitleBar;

class R7SScreenSelect : public QDialog, public ILanguageChangeListener {
    Q_OBJECT
public:
    explicit R7SScreenSelect(QWidget* parent = nullptr);
    ~R7SScreenSelect() override;

    // Prepares the chooser for a display: the meeting's participants on the
    // left, the given ones (still in the meeting) chosen; not accepted.
    void init(int screenIndex, const QVector<long>& userIds);
    bool isAccepted() const;
    QVector<long> selectedUserIds() const;

    VLListView* leftList() const;
    QListWidget* rightList() const;
    QLabel* countLabel() const;
    QPushButton* okButton() const;
    QPushButton* cancelButton() const;
    VlTitleBar* titleBar() const;
    R7SScreenListDelegate* delegate() const;

    void onLanguageChanged() override;

public slots:
    void onUserEnter(RoomUserInfo& userInfo);
    void onUserLeave(RoomUserInfo userInfo);
    void onRightCellDeleted(QString key);
    void onLeftCellDeleted(QString key);
    void onOkBtnClicked();
    void onCancelBtnClicked();

private:
    bool addSelectedUser(const RoomUserInfo& user);
    void updateSelectedCount();
    void flushEnteredUsers();

    friend class R7SScreenSelectPrivate;
    std::unique_ptr<R7SScreenSelectPrivate> m_d;
};
