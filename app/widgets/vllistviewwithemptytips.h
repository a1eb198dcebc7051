// VlListviewWithEmptyTips: a grouped list with a tip label ("emptyTips") that
// takes the list's place while the list has no items or its filter matches
// none. The owner gives the list its delegate, then calls connectDelegate.
//
// Thread: the UI thread.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>

class QLabel;
class ListGroupView;
class VlListviewWithEmptyTipsPrivate;

class VlListviewWithEmptyTips : public QWidget {
    Q_OBJECT
public:
    explicit VlListviewWithEmptyTips(QWidget* parent = nullptr);
    ~VlListviewWithEmptyTips() override;

    void setEmptyTips(const QString& text);
    void setFilteredTips(const QString& text);
    ListGroupView* listView() const;
    QLabel* tipsLabel() const;
    // Ties the tip to the list's current delegate (again when called again).
    void connectDelegate();

private:
    std::unique_ptr<VlListviewWithEmptyTipsPrivate> d;
};
