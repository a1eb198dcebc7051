/*
 * Stacks a label and a grouped list in one layout and swaps them when the delegate reports an
 * empty or non-empty result. dataEmpty and dataFiltered both end in showTip, each with its own
 * text, so the latest signal decides what is visible. connectDelegate has to run after the list
 * got its delegate, and again after that delegate is replaced.
 */
#include "widgets/vllistviewwithemptytips.h"

#include <QLabel>
#include <QVBoxLayout>

#include "widgets/listgroupview.h"
#include "widgets/vllistvidewdelegate.h"

class VlListviewWithEmptyTipsPrivate {
public:
    explicit VlListviewWithEmptyTipsPrivate(VlListviewWithEmptyTips* owner) : q(owner) {}

    // Hides one widget before showing the other, so the two do not share the layout during the
    // switch.
    void showTip(bool isEmpty, const QString& tip) {
        if (isEmpty) {
            label->setText(tip);
            list->hide();
            label->show();
        } else {
            label->hide();
            list->show();
        }
    }

    VlListviewWithEmptyTips* q;
    QString emptyTip;
    QString filteredTip;
    QLabel* label = nullptr;        // in the form
    ListGroupView* list = nullptr;  // in the form
    QMetaObject::Connection emptyConnection;
    QMetaObject::Connection filteredConnection;
};

VlListviewWithEmptyTips::VlListviewWithEmptyTips(QWidget* parent)
    : QWidget(parent), d(std::make_unique<VlListviewWithEmptyTipsPrivate>(this)) {
    if (objectName().isEmpty()) setObjectName(QStringLiteral("VlListviewWithEmptyTips"));
    resize(197, 325);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    d->label = new QLabel(this);
    d->label->setObjectName(QStringLiteral("emptyTips"));
    d->label->setAlignment(Qt::AlignCenter);
    layout->addWidget(d->label, 0);
    d->list = new ListGroupView(this);
    d->list->setObjectName(QStringLiteral("listview"));
    layout->addWidget(d->list, 1);
    // The list is what shows until a signal asks for the tip.
    d->label->hide();
}

VlListviewWithEmptyTips::~VlListviewWithEmptyTips() = default;

void VlListviewWithEmptyTips::setEmptyTips(const QString& text) { d->emptyTip = text; }

void VlListviewWithEmptyTips::setFilteredTips(const QString& text) { d->filteredTip = text; }

ListGroupView* VlListviewWithEmptyTips::listView() const { return d->list; }

QLabel* VlListviewWithEmptyTips::tipsLabel() const { return d->label; }

void VlListviewWithEmptyTips::connectDelegate() {
    // Cutting the earlier ties first keeps a repeated call from handling a signal twice and stops
    // a former delegate from switching the tip. Without a current delegate the widget stays
    // untied.
    disconnect(d->emptyConnection);
    disconnect(d->filteredConnection);
    VLListVidewDelegate* delegate = d->list->delegate();
    if (!delegate) return;
    // The texts are read when the signal comes, so later changes count.
    d->emptyConnection = connect(delegate, &VLListVidewDelegate::dataEmpty, this,
                                 [this](bool isEmpty) { d->showTip(isEmpty, d->emptyTip); });
    d->filteredConnection = connect(delegate, &VLListVidewDelegate::dataFiltered, this,
                                    [this](bool isEmpty) { d->showTip(isEmpty, d->filteredTip); });
}
