#include "tools/moremenu.h"

MoreMenu::MoreMenu(QWidget* parent) : QMenu(parent) {}
