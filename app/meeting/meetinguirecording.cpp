// The meeting window's recording mark and the saved-recording message.

#include <QDebug>
#include <QLabel>

#include "actions/iconfrecorder.h"
#include "conference/iconfdatacontainer.h"
#include "meeting/meetingui.h"
#include "meeting/meetinguiprivate.h"
#include "shell/imeetinguihost.h"
#include "shell/logcategories.h"
#include "shell/meetingscreens.h"
#include "tools/meetingtoolbar.h"
#include "tools/recordui.h"
#include "vlclock/vldelaytimer.h"
#include "widgets/vllabel.h"

void MeetingUI::flustRecordTip() {
    qCDebug(lcMeeting) << "MeetingUI::flustRecordTip";
    MeetingUIPrivate* d = d_ptr.get();
    if (!m_host || !m_host->isRecordTipPending()) return;
    IConfDataContainer* c = container();
    IConfRecorder* recorder = c ? c->GetRecorder() : nullptr;
    const int state = recorder ? recorder->GetRecordState() : 0;
    d->m_recordeTipLabel->setQssState(state, true);
    if (state == 0) {
        // Only a recording that left a file is announced as saved, and only
        // once: after the bar's Stop its own message says it already.
        if (RecordUi::recordingSaved(recorder) && !RecordUi::savedMessageShown()) {
            QLabel* tip = d->m_recordSavedTip;
            onLanguageChanged();  // the saved message, not a last one's folder text
            tip->adjustSize();
            QPoint centre;
            if (isVisible()) {
                centre = mapToGlobal(rect().center());
            } else {
                const QRect screen = MeetingScreens::primaryGeometry();
                centre = QPoint(screen.width() / 2, screen.height() / 2);
            }
            tip->move(centre.x() - tip->width() / 2, centre.y() - tip->height() / 2);
            tip->show();
            d->m_recordSavedTipTimer->start();
        }
        d->m_recordeTipLabel->hide();
        m_host->setRecordTipPending(false);
    } else if (state == 1 || state == 2) {
        if (d->m_vncState == 2 || d->m_dataShared) d->m_recordeTipLabel->setQssState(state + 2, true);
        d->m_recordeTipLabel->show();
        d->m_recordeTipLabel->raise();
    }
    if (d->m_meetingToolbar) d->m_meetingToolbar->flustRecordTip();
    qCDebug(lcMeeting) << "MeetingUI::flustRecordTip finish";
}
