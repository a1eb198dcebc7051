// VLListView: the scroll area of the list-view kit. It shows its delegate's
// view list with a pool of reusable cells (view height / row height + 2),
// moved and refilled on every scroll or data change, turns input on the cells
// into selection, click and double-click calls on the delegate, and offers
// the delegate a context menu. It paints nothing itself.
//
// Thread: the UI thread.
#pragma once

#include <QAbstractScrollArea>
#include <QList>
#include <QString>
#include <memory>

#include "shell/ilanguagechangelistener.h"

class QMenu;
class VLListViewData;
class VLListVidewDelegate;
class VLListViewPrivate;

class VLListView : public QAbstractScrollArea, public ILanguageChangeListener {
    Q_OBJECT
public:
    static constexpr int kRefreshDelayMs = 400;
    static constexpr int kToastMs = 1500;

    explicit VLListView(QWidget* parent = nullptr);
    ~VLListView() override;

public slots:
    // Shows msg over the view for 1500 ms.
    void showToast(QString msg);

public:
    // --- virtual operations added here, in this order ---
    virtual void onItemDoubleClicked();
    virtual void onItemClicked();
public slots:
    virtual void dataChanged();

public:
    virtual void dateChangeUpdate();
    virtual QWidget* addItemWidget();

    void setDelegate(VLListVidewDelegate* delegate);
    VLListVidewDelegate* delegate() const;
    void setDelayedRefresh(bool delayed);
    QMenu* contextMenu();
    void updateCell(const QString& key);
    void dataChangedImpl();
    int cellCount() const;
    QList<QWidget*> itemWidgets() const;
    int itemHeight() const;

    bool isLastScrollUp() const;
    void clearItemWidgetMaps();
    void setItemWidgetRow(QWidget* cell, int row);
    int itemWidgetRow(QWidget* cell) const;
    void bindItemWidget(VLListViewData* data, QWidget* cell);
    VLListViewData* itemWidgetData(QWidget* cell) const;
    // The cell now showing `data`, or null.
    QWidget* itemCell(VLListViewData* data) const;
    // Whether a delayed refresh is waiting for its time.
    bool isRefreshPending() const;

    // Passes a language switch on to the delegate.
    void onLanguageChanged() override;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

    // Sets the vertical range to 0 .. the delegate's scrollMaximum (0 .. 0
    // when everything fits).
    void updateScrollRange();

private:
    friend class VLListViewPrivate;
    std::unique_ptr<VLListViewPrivate> d;
};
