#include "login/vlthirdloginwidgetprivate.h"

#include "login/vlthirdloginwidget.h"

void VLThirdLoginWidgetPrivate::execIt() {
    m_cancelled = true;
    emit m_q->finishedLogin();
}
