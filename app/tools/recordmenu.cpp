/*
 * Drives the meeting recorder from a menu and reports the end of a recording in a popup tip. Each
 * click fetches the recorder and reads its state afresh, so the menu stays right when something
 * else has paused or resumed the recording. A stop runs from the recorder through the menu's own
 * signal to the tip and its timer, and last to the application-wide signal that the recording look
 * needs a refresh. The tip then goes by timeout or by a click on its link.
 */
#include "tools/recordmenu.h"

#include <QLabel>

#include "actions/iconfrecorder.h"
#include "conference/iconfdatacontainer.h"
#include "shell/coreservices.h"
#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"
#include "shell/imeetingwindow.h"
#include "shell/meetingcontroller.h"
#include "shell/meetingscreens.h"
#include "shell/meetingside.h"
#include "shell/vlsignaler.h"
#include "tools/recordui.h"
#include "vlclock/vldelaytimer.h"

namespace {
QString text(const char* key, const char* defaultText) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), QString::fromUtf8(defaultText));
}
}  // namespace

class RecordMenuPrivate {
public:
    virtual ~RecordMenuPrivate() = default;
    // Nothing is cached, so a container set later counts from the next click. Null when there is
    // no container; the callers check for it.
    IConfRecorder* recorder() const {
        IConfDataContainer* c = container ? container : CoreServices::dataContainer();
        return c ? c->GetRecorder() : nullptr;
    }

    RecordMenu* q = nullptr;
    QAction* pause = nullptr;
    QAction* stop = nullptr;
    QLabel* tip = nullptr;
    VLDelayTimer* tipTimer = nullptr;
    IConfDataContainer* container = nullptr;
};

RecordMenu::RecordMenu(QWidget* parent) : MeetingMenu(parent), d(std::make_unique<RecordMenuPrivate>()) {
    setWindowTitle(text("VL10224", "录制"));
    init();
}

RecordMenu::RecordMenu(const QString& title, QWidget* parent)
    : MeetingMenu(title, parent), d(std::make_unique<RecordMenuPrivate>()) {
    init();
}

RecordMenu::~RecordMenu() { CVLLanguageManager::getInstance()->removeListener(this); }

void RecordMenu::init() {
    d->q = this;
    setObjectName(QStringLiteral("MeetingMenu"));
    setAttribute(Qt::WA_AlwaysShowToolTips);
    d->pause = new QAction(this);
    d->stop = new QAction(this);
    addAction(d->pause);
    addAction(d->stop);

    d->tip = new QLabel(this);
    d->tip->setMinimumWidth(250);
    d->tip->setWordWrap(true);
    d->tip->setStyleSheet(
        QStringLiteral("background-color: #333333; color:white; font: 12px; padding:20px; border: 1px solid black; "
                       "border-radius:4px;"));
    d->tip->setWindowFlags(Qt::FramelessWindowHint | Qt::Popup);
    d->tip->setTextFormat(Qt::RichText);
    d->tipTimer = new VLDelayTimer(this);
    d->tipTimer->setSingleShot(true);
    d->tipTimer->setInterval(kTipMs);
    connect(d->tipTimer, &VLDelayTimer::timeout, d->tip, &QWidget::hide);
    connect(d->tip, &QLabel::linkActivated, this, [this] {
        if (IConfRecorder* rec = d->recorder()) {
            // No file yet: there is no folder to open.
            const char16_t* path = rec->GetRecordFilePath();
            // Stopped before the folder is opened: if that fails, the tip shows the file's path
            // instead, and a running timer would hide it before it could be read.
            d->tipTimer->stop();
            if (path && *path && !RecordUi::revealRecording(d->tip, QString::fromUtf16(path))) return;
        }
        d->tip->hide();
        d->tipTimer->stop();
    });
    connect(d->pause, &QAction::triggered, this, [this] {
        IConfRecorder* rec = d->recorder();
        if (!rec) return;
        // The state picks the call: 1 is a paused recording and is resumed, 2 is a running one and
        // is paused. In other states the recorder is left alone.
        const int state = rec->GetRecordState();
        if (state == 1)
            rec->RestoreRecord();
        else if (state == 2)
            rec->PauseRecord();
        // Reads the state again after the call, so the action now offers the opposite step.
        updateActions();
        emit VLSignaler::getInstance()->sig_flustRecordTip();
    });
    connect(d->stop, &QAction::triggered, this, [this] {
        IConfRecorder* rec = d->recorder();
        if (!rec) return;
        rec->StopRecord();
        emit sig_endRecord();
        QPoint centre;
        MeetingController* manager = MeetingSide::meetingManager();
        if (manager && manager->meetingWindow()) {
            QWidget* window = manager->meetingWindow();
            // The tip is a top-level popup placed in screen coordinates, so the window's own
            // centre has to be mapped to global ones.
            centre = window->mapToGlobal(window->rect().center());
        } else {
            centre = MeetingScreens::primaryGeometry().center();
        }
        onLanguageChanged();  // the saved message, not a last one's folder text
        // The size follows the text and is needed for centring: with a centre of (800, 500) and a
        // tip of 300 by 80, the corner lands at (650, 460).
        d->tip->adjustSize();
        d->tip->move(centre.x() - d->tip->width() / 2, centre.y() - d->tip->height() / 2);
        d->tip->show();
        d->tipTimer->start();
        emit VLSignaler::getInstance()->sig_flustRecordTip();
    });
    // Sets the first texts; the tip and both actions must exist by now.
    onLanguageChanged();
    d->tip->adjustSize();
    const QRect screen = MeetingScreens::primaryGeometry();
    d->tip->move(screen.width() / 2 - d->tip->width() / 2, screen.height() / 2 - d->tip->height() / 2);
    CVLLanguageManager::getInstance()->addListener(this);
}

void RecordMenu::setDataContainer(IConfDataContainer* container) { d->container = container; }

void RecordMenu::updateActions() {
    IConfRecorder* rec = d->recorder();
    if (!rec) return;
    const int state = rec->GetRecordState();
    // The text names what a click will do, not the present state: paused offers continue, running
    // offers pause. Other states keep the last text.
    if (state == 1)
        d->pause->setText(text("VL10389", "继续"));
    else if (state == 2)
        d->pause->setText(text("VL10298", "暂停"));
    d->stop->setText(text("VL10124", "停止"));
}

void RecordMenu::onLanguageChanged() {
    setWindowTitle(text("VL10224", "录制"));
    d->tip->setText(text("VL10226", "录制文件已保存,打开") +
                    QStringLiteral("<a style=\"color: #00AEFF;\" href=\"folder\">%1</a>")
                        .arg(text("VL10000", "  文件夹查看").toHtmlEscaped()));
    updateActions();
}

// The recording may have changed since the menu was last open, so the texts are refreshed before
// it is painted.
void RecordMenu::showEvent(QShowEvent* event) {
    updateActions();
    MeetingMenu::showEvent(event);
}

QAction* RecordMenu::pauseAction() const { return d->pause; }
QAction* RecordMenu::stopAction() const { return d->stop; }
QLabel* RecordMenu::tipLabel() const { return d->tip; }
