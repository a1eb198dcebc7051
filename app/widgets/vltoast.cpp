/*
 * Shows toasts as parentless labels and keeps their state in maps. showOrQueue either shows a
 * request or puts it in the waiting list of its anchor. show creates the label, files the request
 * under its anchor in visible and under a new id in timers, and starts a clock with that id. When
 * the clock fires, finish removes these entries, deletes the label and shows the next waiting
 * request. The event filter does the same clean-up when an anchor is destroyed.
 */
#include "widgets/vltoast.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMap>
#include <map>

#include "shell/uithread.h"
#include "vlclock/vldelaytimer.h"

class VLToastPrivate {
public:
    explicit VLToastPrivate(VLToast* owner) : q(owner) {}

    void showOrQueue(const ToastRequest& request);
    void show(ToastRequest request);
    void finish(int timerId);
    // Closes every shown toast and forgets the queued ones.
    void closeAll();
    static void closeAllAtAppExit();

    VLToast* q;
    // The number of toasts one anchor may have on screen; other anchors are counted separately.
    int limit = 1;
    QMap<QWidget*, QList<ToastRequest>> waiting;
    QMap<QWidget*, QList<ToastRequest>> visible;
    // Holds every toast on screen by id; clocks uses the same ids.
    std::map<int, ToastRequest> timers;
    std::map<int, VLDelayTimer*> clocks;  // children of q
    int nextTimerId = 1;
    // True while the exit routine is registered with the present application object.
    bool closeAtAppExit = false;
};

// Does not go through finish(), which would bring waiting toasts onto the screen.
void VLToastPrivate::closeAll() {
    for (auto& entry : timers) {
        if (entry.second.label) {
            entry.second.label->close();
            delete entry.second.label;
        }
    }
    for (auto& entry : clocks) delete entry.second;
    timers.clear();
    clocks.clear();
    waiting.clear();
    visible.clear();
}

// The singleton outlives the application object, its windows may not.
void VLToastPrivate::closeAllAtAppExit() {
    VLToastPrivate* d = VLToast::getInstance()->d.get();
    // Cleared so that a later application object gets the routine registered again.
    d->closeAtAppExit = false;
    d->closeAll();
}

void VLToastPrivate::showOrQueue(const ToastRequest& request) {
    auto it = visible.constFind(request.anchor);
    // With a limit of 1 the first toast of an anchor finds no list and is shown; the second finds
    // a list of size 1 and waits.
    if (it != visible.constEnd() && it.value().size() >= limit) {
        waiting[request.anchor].append(request);
        return;
    }
    show(request);
}

void VLToastPrivate::show(ToastRequest request) {
    if (!closeAtAppExit && QCoreApplication::instance() != nullptr) {
        // Once per application object: its destructor runs the routine and forgets it.
        qAddPostRoutine(&VLToastPrivate::closeAllAtAppExit);
        closeAtAppExit = true;
    }
    auto* label = new QLabel(
        nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint | Qt::WindowStaysOnTopHint);
    label->setObjectName(QStringLiteral("toast"));
    const QFontMetrics metrics(label->font());
    // Measures the whole text, before it is shortened: 300 pixels is aligned left, 100 is centred.
    if (metrics.horizontalAdvance(request.text) >= VLToast::kLeftAlignWidth)
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    else
        label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setMinimumHeight(VLToast::kMinHeight);
    label->setMaximumHeight(VLToast::kMaxHeight);
    label->setFixedWidth(VLToast::kWidth);
    // The text is plain: markup in it is shown, not interpreted.
    const QString shown = metrics.elidedText(request.text, Qt::ElideRight, VLToast::kElideWidth);
    // Shortened to 1120 pixels first and escaped afterwards; the other way round the cut could
    // fall inside an entity such as &amp;.
    label->setText(QStringLiteral("<p style=\"line-height:20px\">%1</p>").arg(shown.toHtmlEscaped()));
    // The size the window will have once shown, so that it is centred.
    label->adjustSize();
    QPoint topLeft;
    QRect area;
    request.popupPosition(label->width(), label->height(), topLeft, area);
    label->move(topLeft);
    label->show();

    // Must be set before the request is copied into visible and timers, because finish() deletes
    // the label and finds the list entry through it.
    request.label = label;
    visible[request.anchor].append(request);
    const int id = nextTimerId++;
    auto* timer = new VLDelayTimer(q);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::CoarseTimer);
    QObject::connect(timer, &VLDelayTimer::timeout, q, [this, id] { finish(id); });
    timer->start(request.duration);
    timers[id] = request;
    clocks[id] = timer;
}

void VLToastPrivate::finish(int timerId) {
    auto it = timers.find(timerId);
    // An id that is already finished is ignored, so a late timeout does no harm.
    if (it == timers.end()) return;
    // Copied because the erase destroys the stored request.
    const ToastRequest request = it->second;
    timers.erase(it);
    auto clock = clocks.find(timerId);
    if (clock != clocks.end()) {
        // Finish may run from the timer's own signal: delete it later.
        clock->second->stop();
        clock->second->deleteLater();
        // Taken out of the map so that closeAll() cannot delete the same timer again.
        clocks.erase(clock);
    }
    bool listed = false;
    if (request.label) {
        auto v = visible.find(request.anchor);
        if (v != visible.end()) {
            QList<ToastRequest>& list = v.value();
            for (int i = 0; i < list.size(); ++i) {
                if (list.at(i).label == request.label) {
                    list.removeAt(i);
                    listed = true;
                    break;
                }
            }
            // Empty lists are removed, so anchors without toasts leave no entries behind.
            if (list.isEmpty()) visible.erase(v);
        }
        request.label->close();
        delete request.label;
    }
    // A toast of a destroyed anchor frees no place in another's queue.
    auto w = listed ? waiting.find(request.anchor) : waiting.end();
    if (w != waiting.end()) {
        // A list in waiting is never empty: it is created by an append and erased below with its
        // last item.
        const ToastRequest next = w.value().takeFirst();
        if (w.value().isEmpty()) waiting.erase(w);
        // Shown directly, since the finished toast has just freed the place.
        show(next);
    }
}

VLToast::VLToast() : d(std::make_unique<VLToastPrivate>(this)) {}

VLToast::~VLToast() {
    // Windows may only be deleted while the application exists; at process
    // exit without one they are left to the system.
    const bool appAlive = QCoreApplication::instance() != nullptr;
    for (auto& entry : d->timers) {
        if (entry.second.label && appAlive) {
            entry.second.label->close();
            delete entry.second.label;
        }
    }
    // Only stopped here; as children of this object the timers are deleted by the QObject
    // destructor.
    for (auto& entry : d->clocks) entry.second->stop();
    d->timers.clear();
    d->waiting.clear();
    d->visible.clear();
}

VLToast* VLToast::getInstance() {
    static VLToast instance;
    return &instance;
}

void VLToast::showToast(const QString& text, int ms) {
    VL_ASSERT_UI_THREAD();
    ToastRequest request;
    request.duration = ms;
    request.text = text;
    d->showOrQueue(request);
}

void VLToast::showToastOnWidget(QWidget* anchor, const QString& text, int ms) {
    VL_ASSERT_UI_THREAD();
    // Qt keeps one entry per filter object, so repeating this for the same anchor does not deliver
    // events twice.
    if (anchor) anchor->installEventFilter(this);
    ToastRequest request;
    request.duration = ms;
    request.text = text;
    request.anchor = anchor;
    d->showOrQueue(request);
}

void VLToast::enqueueToast(QWidget* anchor, const QString& text, QString key, int ms) {
    VL_ASSERT_UI_THREAD();
    // The key is compared across all anchors, but only with toasts on screen. Closing the match
    // can bring up a waiting toast, and the new one then queues behind it.
    if (!key.isEmpty()) {
        for (auto& entry : d->timers) {
            if (entry.second.key == key) {
                d->finish(entry.first);
                // The loop must end here, because finish() has erased the entry it stands on.
                break;
            }
        }
    }
    if (anchor) anchor->installEventFilter(this);
    ToastRequest request;
    request.duration = ms;
    request.text = text;
    request.anchor = anchor;
    request.key = key;
    d->showOrQueue(request);
}

// An anchor without toasts yields an empty list, hence 0, and no entry is added.
int VLToast::visibleCount(QWidget* anchor) const { return d->visible.value(anchor).size(); }
int VLToast::waitingCount(QWidget* anchor) const { return d->waiting.value(anchor).size(); }

QList<QLabel*> VLToast::visibleLabels(QWidget* anchor) const {
    QList<QLabel*> labels;
    for (const ToastRequest& r : d->visible.value(anchor)) labels.append(r.label);
    return labels;
}

bool VLToast::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::Destroy && watched->isWidgetType()) {
        // Its toasts go with it: the waiting ones are never shown and the
        // ones on screen close now rather than stay, detached, to their end.
        auto* anchor = static_cast<QWidget*>(watched);
        // Dropped before the finish() calls below, which would otherwise show the next waiting
        // toast for a dying anchor.
        d->waiting.remove(anchor);
        // The ids are collected first because finish() erases from timers.
        QList<int> shown;
        for (const auto& entry : d->timers)
            if (entry.second.anchor == anchor) shown.append(entry.first);
        for (int id : shown) d->finish(id);
        d->visible.remove(anchor);
    }
    return QObject::eventFilter(watched, e);
}
