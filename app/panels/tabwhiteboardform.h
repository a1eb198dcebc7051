// TabWhiteBoardForm: the window of a whiteboard share: one tab per board the
// sharer opened (at most five from here), a button that adds a board, one
// that saves the current board as a TIFF picture under the data folder, the
// window buttons, and below them the meeting's whiteboard host. Closing the
// last board locally, or the window, ends the sharing; a board closed by
// another participant only loses its tab.
//
// Thread: the UI thread.
#pragma once

#include <QDateTime>
#include <QMap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "panels/qml/fsuint32.h"
#include "platform/wintypes.h"
#include "shell/ilanguagechangelistener.h"

class FloatingWindow;
class IConfDataContainer;
class MarkToolBar;
class MeetingController;
class QLabel;
class QPushButton;
class QVBoxLayout;
class TabCellForm;
class Ui_TabWhiteBoardForm;
class VLDelayTimer;
class VlMovable;
class VlTitleBar;
struct IWSketchpad;

class TabWhiteBoardForm : public QWidget, public ILanguageChangeListener {
    Q_OBJECT
public:
    static constexpr int kMaxTabs = 5;
    static constexpr int kTipMs = 2000;

    explicit TabWhiteBoardForm(QWidget* parent = nullptr);
    ~TabWhiteBoardForm() override;

    // The live window, or null: the whiteboard's event callback reaches it
    // through this.
    static TabWhiteBoardForm* instance();

    // Where the whiteboard is read, the controller whose floating toolbar
    // ends the sharing, the folder saves go under (its "WB") and the clock
    // naming them; unset, the application's.
    void setDataContainer(IConfDataContainer* container);
    void setMeetingManager(MeetingController* manager);
    // The floating toolbar that ends the sharing; unset, the controller's.
    void setFloatingWindow(FloatingWindow* floating);
    // The tool chosen on this marking toolbar reaches the boards (after the
    // component has it); null stops following.
    void followMarkTools(MarkToolBar* bar);
    void setDataFolder(const QString& folder);
    void setClock(std::function<QDateTime()> now);

    void setWhiteBoardWidget(QWidget* widget);
    QWidget* whiteBoardWidget() const { return m_boardWidget; }
    // Shows the window for a whiteboard share.
    void showWhiteBoard();

    // The whiteboard's event callback: event 1 closes that board's tab.
    static void onWhiteBoardEvent(int event, uint32_t id);

    // The tabs by board id, in id order.
    const QMap<DWORD, TabCellForm*>& tabs() const { return m_tabs; }
    DWORD currentBoardId() const { return m_currentBoardId; }
    DWORD currentTool() const { return m_currentTool; }
    QString savedPath() const { return m_savedPath; }
    QLabel* tipLabel() const { return m_tipLabel; }
    QPushButton* addBtn() const;
    QPushButton* saveBtn() const;
    VlTitleBar* winTitleWidget() const;
    VlMovable* titleWidget() const;
    QWidget* widgetContainer() const;

    void onLanguageChanged() override;

signals:
    void sign_CloseWbSink(DWORD dwWBID);

public slots:
    void addBtnClicked();
    void saveBtnClicked();
    void minBtnClicked();
    void maxBtnClicked();
    void restoreBtnClicked();
    void closeBtnClicked();
    void SlotSelectedTab(TabCellForm* form);
    void SlotCloseTab(TabCellForm* form);
    void SlotCloseTabId(DWORD dwWBID);
    void markTool_changed(FS_UINT32 toolType);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    IWSketchpad* whiteBoard() const;
    MeetingController* manager() const;
    void stopSharing();
    void updateAddButton();
    void markSelectedTab(TabCellForm* tab);
    // Removes the tab of that id from the row and the map and deletes it.
    void dropTab(DWORD id);
    void showTip(bool centred);

    bool m_stopOnClose = true;
    std::unique_ptr<Ui_TabWhiteBoardForm> ui;
    QVBoxLayout* m_boardLayout = nullptr;
    QLabel* m_tipLabel = nullptr;
    VLDelayTimer* m_tipTimer = nullptr;
    QMap<DWORD, TabCellForm*> m_tabs;
    QPointer<QWidget> m_boardWidget;
    DWORD m_currentBoardId = 0;
    int m_tabCounter = 0;
    QString m_savedPath;
    DWORD m_currentTool = 0;

    IConfDataContainer* m_container = nullptr;
    QPointer<MeetingController> m_manager;
    QPointer<FloatingWindow> m_floating;
    QPointer<MarkToolBar> m_markTools;
    QString m_dataFolder;
    std::function<QDateTime()> m_now;
};
