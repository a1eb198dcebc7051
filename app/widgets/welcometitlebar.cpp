/*
 * Calls initUi from the derived constructor, where virtual calls already reach this class's
 * hasExitSpacing.
 */
#include "widgets/welcometitlebar.h"

WelcomeTitlebar::WelcomeTitlebar(QWidget* parent) : VlTitleBar(parent, false) { initUi(); }

bool WelcomeTitlebar::hasExitSpacing() { return true; }
