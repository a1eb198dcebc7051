/*
 * Sets up a plain VlTitleBar by running initUi after base construction.
 */
#include "widgets/whiteboardtitlebar.h"

WhiteBoardTitlebar::WhiteBoardTitlebar(QWidget* parent) : VlTitleBar(parent, false) { initUi(); }
