// VLListVidewDelegate: owns the items of one list of the list-view kit, keeps
// them in a raw list (every item), a view list (the shown items in display
// order) and a key map, sorts 800 ms after the last request, filters 500 ms
// after the first, tracks the selected, double-clicked and context-menu item,
// and creates and fills the cells of its VLListView through the virtual
// operations below, which concrete delegates override.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

class QMenu;
class QWidget;
class VLListView;
class VLListViewData;
class VLListVidewDelegatePrivate;

class VLListVidewDelegate : public QObject {
    Q_OBJECT
public:
    using Predicate = std::function<bool(VLListViewData*)>;

    static constexpr int kSortDelayMs = 800;
    static constexpr int kFilterDelayMs = 500;

    VLListVidewDelegate();
    ~VLListVidewDelegate() override;

    // --- virtual operations, in this order ---
    virtual QWidget* createItemWidget() = 0;
    virtual void setItemWidgetByData(VLListViewData* data, QWidget* cell) = 0;
    virtual void onScrolledToBottom();
    virtual void onLanguageChanged();
    virtual void prepareMenu(QWidget* cell, VLListViewData* data);
    virtual void initMenu(QMenu* menu);
    virtual bool hasMenu();
    virtual void sortData(bool notify);
    virtual void addData(VLListViewData* data, bool notify);
    virtual int scrollMaximum(int itemHeight);
    virtual int itemWidgetCountFor(int viewHeight, int itemHeight);
    virtual void onDoubleClick(QWidget* cell, VLListViewData* data);
    virtual void onClick(QWidget* cell, VLListViewData* data, bool selected);
    virtual void selectPrevious();
    virtual void selectNext();

    void setListView(VLListView* view);
    VLListView* listView() const;

    // Takes the item out of the lists and hands it back undeleted; it stops
    // being the selected, double-clicked or menu item.
    void removeData(VLListViewData* data);
    // Deletes every item.
    void clearData(bool emitEmpty);
    VLListViewData* findData(const QString& key) const;
    bool containsData(const QString& key) const;
    VLListViewData* viewDataAt(int row) const;
    int dataCount() const;
    int viewCount() const;
    QVector<VLListViewData*> rawDataList() const;
    QVector<VLListViewData*> viewDataList() const;
    VLListViewData* selectedData() const;
    VLListViewData* doubleClickedData() const;
    VLListViewData* menuData() const;

    void requestSort();
    void filterData(Predicate predicate);
    // Shows every item again; emits nothing (the caller refreshes).
    void clearFilter();
    // Fills `cell` with the item of view row `row`; the item or null.
    VLListViewData* setItemWidget(int row, QWidget* cell);
    void selectRow(int row);
    void doubleClickRow(int row);
    void dumpRawData() const;
    void dumpViewData() const;

    // Stable merge sort by lessThan; stays in bounds for any comparator.
    static void sortItems(QVector<VLListViewData*>& items);

    // Whether a sort or a filter pass is waiting for its time.
    bool isSortPending() const;
    bool isFilterPending() const;

signals:
    void dataChanged();
    void dataDelete();
    void dataEmpty(bool isEmpty);
    void dataFiltered(bool isEmpty);
    void sig_itemDoubleClick(int index);

protected:
    // Told of every item that leaves the lists: the removed item, or null
    // before clearData deletes them all. Derived delegates use it to keep
    // their own indexes free of items they no longer own.
    void setDataLeavingHook(std::function<void(VLListViewData*)> hook);

private:
    friend class VLListVidewDelegatePrivate;
    std::unique_ptr<VLListVidewDelegatePrivate> d;
};
