/*
 * Lays a tip over the list when there is nothing to show. The delegate's dataEmpty and
 * dataFiltered signals drive it: the flag shows or hides the tip, and the signal picks which text
 * is asked from the delegate. setDelegate moves the connections, and a language change works the
 * state out again from the delegate's counts.
 */
#include "widgets/filterlistview.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPointer>

#include "widgets/filterlistdelegate.h"

class FilterListViewPrivate {
public:
    enum class Tip { Empty, Filtered };

    explicit FilterListViewPrivate(FilterListView* owner) : q(owner) {}

    // Either signal with false hides the label, whichever tip it shows.
    void updateTip(bool show, Tip kind) {
        if (!show) {
            label->hide();
            return;
        }
        QString text;
        if (delegate) text = kind == Tip::Empty ? delegate->emptyTips() : delegate->filteredTips();
        label->setText(text);
        // After setText, because the placement measures the new text.
        placeLabel();
        label->raise();
        label->show();
    }

    // The text's top left goes where its box stands centred in the view.
    void placeLabel() {
        const QFontMetrics fm(q->font());
        // A view 400 wide with a text 100 wide gives x = 200 - 50 = 150.
        const int x = q->width() / 2 - fm.horizontalAdvance(label->text()) / 2;
        const int y = q->height() / 2 - fm.height() / 2;
        label->move(x, y);
    }

    FilterListView* q;
    QLabel* label = nullptr;  // child of the view
    // Becomes null by itself when the delegate is deleted.
    QPointer<FilterListDelegate> delegate;
};

FilterListView::FilterListView(QWidget* parent) : VLListView(parent), d(std::make_unique<FilterListViewPrivate>(this)) {
    d->label = new QLabel(this);
    d->label->setObjectName(QStringLiteral("list_label_tips"));
    d->label->setMinimumHeight(20);
    d->label->setFixedWidth(kTipsWidth);
    // Text from the label's top left, so that the placement centres it.
    d->label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    d->label->hide();
}

FilterListView::~FilterListView() = default;

void FilterListView::setDelegate(FilterListDelegate* delegate) {
    if (!delegate) return;
    VLListView::setDelegate(delegate);
    // The old delegate stops driving the tip; setting the same one again does not connect it
    // twice.
    if (d->delegate) {
        disconnect(d->delegate, &VLListVidewDelegate::dataEmpty, this, &FilterListView::slot_dataEmpty);
        disconnect(d->delegate, &VLListVidewDelegate::dataFiltered, this, &FilterListView::slot_dataFiltered);
    }
    d->delegate = delegate;
    connect(delegate, &VLListVidewDelegate::dataEmpty, this, &FilterListView::slot_dataEmpty);
    connect(delegate, &VLListVidewDelegate::dataFiltered, this, &FilterListView::slot_dataFiltered);
}

FilterListDelegate* FilterListView::delegate() const { return d->delegate; }

void FilterListView::setTipsWidth(int width) { d->label->setFixedWidth(width); }

QLabel* FilterListView::tipsLabel() const { return d->label; }

void FilterListView::slot_dataEmpty(bool isEmpty) { d->updateTip(isEmpty, FilterListViewPrivate::Tip::Empty); }

void FilterListView::slot_dataFiltered(bool isEmpty) { d->updateTip(isEmpty, FilterListViewPrivate::Tip::Filtered); }

void FilterListView::onLanguageChanged() {
    if (!d->delegate) return;
    // With items but none in view, the filter is the cause; with no items at all, the empty tip
    // shows.
    if (d->delegate->dataCount() != 0)
        d->updateTip(d->delegate->viewCount() == 0, FilterListViewPrivate::Tip::Filtered);
    else
        d->updateTip(true, FilterListViewPrivate::Tip::Empty);
}

void FilterListView::resizeEvent(QResizeEvent* e) {
    VLListView::resizeEvent(e);
    // A shown tip stays centred.
    if (!d->label->isHidden()) d->placeLabel();
}
