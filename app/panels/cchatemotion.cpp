/*
 * Wraps an emotion grid in a small frameless window and turns a press on one of its cells into the
 * selected() signal. The grid is created in the constructor but stays unfilled until
 * loadEmotions() is called.
 */
#include "panels/cchatemotion.h"

#include <QApplication>
#include <QHeaderView>

#include "panels/vlemotiongrid.h"
#include "shell/cvllanguagemanager.h"

class CChatEmotionPrivate {
public:
    explicit CChatEmotionPrivate(CChatEmotion* owner) : owner(owner) {}
    CChatEmotion* owner;
    // A child of the popup, so Qt deletes it; the destructor only frees the private object.
    VLEmotionGrid* grid = nullptr;
};

CChatEmotion::CChatEmotion(QWidget* parent) : QWidget(parent), d(new CChatEmotionPrivate(this)) {
    if (objectName().isEmpty()) setObjectName(QStringLiteral("CChatEmotion"));
    resize(344, 200);
    setWindowTitle(QString());
    d->grid = new VLEmotionGrid(this);
    d->grid->setObjectName(QStringLiteral("emotionTable"));
    // Leaves a margin of 10 on each side: 344 - 20 = 324 and 200 - 20 = 180.
    d->grid->setGeometry(10, 10, 324, 180);
    d->grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->grid->setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    d->grid->setAutoScroll(true);
    d->grid->setGridStyle(Qt::SolidLine);
    d->grid->horizontalHeader()->setVisible(false);
    d->grid->verticalHeader()->setVisible(false);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // These flags carry no window type, so the popup is a window of its own only when it has no
    // parent.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    connect(
        d->grid, &QAbstractItemView::pressed, this,
        [this](const QModelIndex& index) { emit selected(d->grid->emotionIdAt(index), QStringLiteral("default")); },
        Qt::DirectConnection);
    CVLLanguageManager::getInstance()->addListener(this);
}

CChatEmotion::~CChatEmotion() {
    CVLLanguageManager::getInstance()->removeListener(this);
    delete d;
}

void CChatEmotion::loadEmotions() { d->grid->loadEmotions(); }

VLEmotionGrid* CChatEmotion::emotionGrid() const { return d->grid; }

void CChatEmotion::focusOutEvent(QFocusEvent* event) {
    // A null focus widget, as when another program becomes active, is no descendant and so hides
    // the popup.
    QWidget::focusOutEvent(event);
    // Focus moving into the grid keeps the popup open.
    if (isVisible() && !isAncestorOf(QApplication::focusWidget())) hide();
}
