#include "tools/marktoolbar.h"

MarkToolBar::MarkToolBar(QWidget* parent) : QWidget(parent) {}

void MarkToolBar::showForTarget(int target) {
    Q_UNUSED(target);
    show();
}
