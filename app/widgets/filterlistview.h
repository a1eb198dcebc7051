// FilterListView: the view of a filtering list. Over the list it shows a tip
// label ("list_label_tips"), centred in the view, with its delegate's empty
// tip when the list has no items and its filtered tip when the filter matches
// none; the tip follows a language switch.
//
// Thread: the UI thread.
#pragma once

#include <memory>

#include "widgets/vllistview.h"

class QLabel;
class FilterListDelegate;
class FilterListViewPrivate;

class FilterListView : public VLListView {
    Q_OBJECT
public:
    static constexpr int kTipsWidth = 350;

    explicit FilterListView(QWidget* parent = nullptr);
    ~FilterListView() override;

    // Attaches the delegate (as VLListView::setDelegate) and moves the tip
    // connections from the previous one to it.
    void setDelegate(FilterListDelegate* delegate);
    FilterListDelegate* delegate() const;
    void setTipsWidth(int width);
    QLabel* tipsLabel() const;

    // Shows the tip again in the new language.
    void onLanguageChanged() override;

public slots:
    void slot_dataEmpty(bool isEmpty);
    void slot_dataFiltered(bool isEmpty);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    friend class FilterListViewPrivate;
    std::unique_ptr<FilterListViewPrivate> d;
};
