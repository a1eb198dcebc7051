#include "entry/r7devicechooser.h"

#include <QDebug>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include "devices/r7bizservice.h"
#include "entry/r7checkui.h"
#include "entry/r7startmeetingui.h"
#include "shell/logcategories.h"
#include "shell/vlsignaler.h"

bool R7DeviceChooser::choose(R7StartMeetingUI* dialog) {
    if (dialog == nullptr) return true;
    if (!R7::R7BizService::getInstance()->getLocalFreeR7Device(true)) return true;
    bool chosen = false;
    bool answered = false;
    QEventLoop loop;
    const QPointer<R7StartMeetingUI> alive(dialog);
    dialog->clearClosedByOther();
    const QMetaObject::Connection requested = QObject::connect(
        dialog, &R7StartMeetingUI::requestMeeting, &loop,
        [&chosen, &answered, &loop](bool, uint64_t) {
            chosen = true;
            answered = true;
            loop.quit();
        },
        Qt::DirectConnection);
    const QMetaObject::Connection cancelled = QObject::connect(
        dialog, &R7StartMeetingUI::cancelMeeting, &loop,
        [&chosen, &answered, &loop] {
            chosen = false;
            answered = true;
            loop.quit();
        },
        Qt::DirectConnection);
    // Some closes send neither answer: by another window (the welcome window
    // coming back), or a confirm before the device list arrived. They end the
    // choice as given up; a close that leads on (the check-code step shows
    // its own dialog) keeps it going, which is known once the close is over.
    const QMetaObject::Connection closed = QObject::connect(
        VLSignaler::getInstance(), &VLSignaler::sig_r7StartMeetingUIClosed, &loop,
        [alive, &answered, &loop] {
            if (alive && alive->isClosedByOther()) {
                answered = true;
                loop.quit();
                return;
            }
            QTimer::singleShot(0, &loop, [alive, &answered, &loop] {
                if (answered) return;
                const bool leadsOn =
                    alive && (alive->isVisible() || (alive->checkUi() && alive->checkUi()->isVisible()));
                if (leadsOn) return;
                answered = true;
                loop.quit();
            });
        },
        Qt::DirectConnection);
    // A dialog that dies meanwhile (shutdown) ends the choice as given up.
    const QMetaObject::Connection destroyed =
        QObject::connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit, Qt::DirectConnection);
    dialog->show();
    qCDebug(lcMeeting) << "MeetingProcessPrivate::chooseR7 eventloop exec";
    // The dialog may answer while it is being shown.
    if (!answered && alive) loop.exec();
    QObject::disconnect(requested);
    QObject::disconnect(cancelled);
    QObject::disconnect(destroyed);
    QObject::disconnect(closed);
    return chosen && alive && !alive->isClosedByOther() && alive->isConfirmed();
}
