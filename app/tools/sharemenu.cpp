/*
 * Builds the share menu and runs its recording entries, while invite, poll, split screen and end
 * leave as signals. The recorder's state decides what the recording entries show: 0 is idle, 1
 * paused and 2 running, as the calls made in each state tell. That state is read afresh after a
 * start or pause and at each opening, and no copy is kept here. Actions and helper state live in
 * ShareMenuPrivate, whose handlers check canRecord again before they touch the recorder.
 */
#include "tools/sharemenu.h"

#include <QDebug>
#include <QIcon>

#include "actions/iconfrecorder.h"
#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "devices/meetingstator.h"
#include "panels/qml/meetingfunction.h"
#include "shell/coreservices.h"
#include "shell/cvllanguagemanager.h"
#include "shell/logcategories.h"
#include "shell/meetingcontroller.h"
#include "shell/meetingscreens.h"
#include "shell/meetingside.h"
#include "shell/vlsignaler.h"
#include "tools/moremenu.h"

namespace {
// The key is plain ASCII, but the default text holds Chinese characters as UTF-8 bytes, so the two
// need different conversions.
QString text(const char* key, const char* defaultText) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), QString::fromUtf8(defaultText));
}
}  // namespace

// Holds the actions and the recording logic. The actions are children of the menu, and the
// container, host and checks are borrowed pointers that are not deleted here. q has to be set
// before onPause can run.
class ShareMenuPrivate {
public:
    virtual ~ShareMenuPrivate() = default;

    IConfDataContainer* dataContainer() const { return container ? container : CoreServices::dataContainer(); }
    IConfRecorder* recorder() const {
        IConfDataContainer* c = dataContainer();
        return c ? c->GetRecorder() : nullptr;
    }
    // Not while a Bramble device is controlled; else for the account's own
    // host only.
    bool canRecord() const {
        if (MeetingStator::getInstance()->hasR7Control()) return false;
        IConfDataContainer* c = dataContainer();
        IUserManager* users = c ? c->GetUserManager() : nullptr;
        // Without a container or user manager the answer is no, so the recording entries stay off
        // until the participants can be read.
        return users && users->GetLocalUserID() == users->GetLocalHostID();
    }
    // Record is shown in place of the pair Pause and Stop, and the other way round. Without the
    // right to record, visibility is left as it was.
    void setRecording(bool recording) {
        if (!canRecord()) return;
        record->setVisible(!recording);
        pause->setVisible(recording);
        stop->setVisible(recording);
    }
    void updateRecordActions() {
        IConfRecorder* rec = recorder();
        if (!canRecord() || !rec) return;
        // Paused counts as recording: states 1 and 2 both show Pause and Stop, and 0 shows Record.
        setRecording(rec->GetRecordState() != 0);
        updatePauseAction();
    }
    // The one action carries both directions: Continue in state 1, Pause in state 2. In state 0
    // its text and icon stay as they were, as the action is then normally hidden.
    void updatePauseAction() {
        IConfRecorder* rec = recorder();
        if (!rec) return;
        const int state = rec->GetRecordState();
        if (state == 1) {
            pause->setText(text("VL10389", "继续录制"));
            pause->setIcon(QIcon(QStringLiteral(":/record/image/skin/record/menu_continue_normal.png")));
        } else if (state == 2) {
            pause->setText(text("VL10036", "暂停录制"));
            pause->setIcon(QIcon(QStringLiteral(":/record/image/skin/record/menu_pause_normal.png")));
        }
    }
    void onRecord();
    void onPause();
    void onStop();

    ShareMenu* q = nullptr;
    QAction* invite = nullptr;
    QAction* record = nullptr;
    QAction* pause = nullptr;
    QAction* stop = nullptr;
    QAction* poll = nullptr;
    QAction* extraScreen = nullptr;
    QAction* end = nullptr;
    MoreMenu* more = nullptr;

    IConfDataContainer* container = nullptr;
    IMeetingUiHost* host = nullptr;
    MeetingFunction* checks = nullptr;
};

// Starts a recording if none exists, then refreshes the entries and the recording tip. With a
// recording already there it skips the start and does the refresh alone.
void ShareMenuPrivate::onRecord() {
    IConfRecorder* rec = recorder();
    if (!canRecord() || !rec) return;
    MeetingController* manager = MeetingSide::meetingManager();
    // Services given by setMeetingServices win over the meeting controller's. The controller may
    // be null, so uiHost and the check can be null too, and a start needs both.
    IMeetingUiHost* uiHost = host ? host : manager;
    if (rec->GetRecordState() == 0) {
        MeetingFunction* check = checks ? checks : manager ? manager->getMeetingFunction() : nullptr;
        if (!uiHost || !check || !check->checkRecordResolution(MeetingScreens::primaryIndex())) return;
        // A result of 0 means that the start failed; the entries and the tip then stay unchanged.
        if (rec->StartRecord() == 0) return;
    }
    updateRecordActions();
    emit VLSignaler::getInstance()->sig_flustRecordTip();
    if (uiHost) uiHost->setRecordTipPending(true);
}

void ShareMenuPrivate::onPause() {
    IConfRecorder* rec = recorder();
    if (!canRecord() || !rec) return;
    const int state = rec->GetRecordState();
    if (state == 1)
        rec->RestoreRecord();
    else if (state == 2)
        rec->PauseRecord();
    // Reaches updatePauseAction, which reads the new state and swaps the text and icon between
    // Pause and Continue.
    q->onLanguageChanged();
    emit VLSignaler::getInstance()->sig_flustRecordTip();
}

// The entries are not switched here; the next showEvent reads the recorder and brings Record back.
void ShareMenuPrivate::onStop() {
    if (!canRecord()) return;
    if (IConfRecorder* rec = recorder()) {
        rec->StopRecord();
        emit VLSignaler::getInstance()->sig_flustRecordTip();
    }
}

ShareMenu::ShareMenu(QWidget* parent) : MeetingMenu(parent), d(std::make_unique<ShareMenuPrivate>()) { init(); }

ShareMenu::ShareMenu(const QString& title, QWidget* parent)
    : MeetingMenu(title, parent), d(std::make_unique<ShareMenuPrivate>()) {
    init();
}

ShareMenu::~ShareMenu() { CVLLanguageManager::getInstance()->removeListener(this); }

void ShareMenu::init() {
    // Set first, before any handler can use it.
    d->q = this;
    setObjectName(QStringLiteral("MeetingMenu"));
    setAttribute(Qt::WA_AlwaysShowToolTips);
    d->invite = new QAction(QIcon(QStringLiteral(":/new/prefix1/image/skin/ShareBarInvite.png")), QString(), this);
    d->record =
        new QAction(QIcon(QStringLiteral(":/record/image/skin/record/menu_normal_normal.png")), QString(), this);
    d->pause = new QAction(this);
    d->stop = new QAction(QIcon(QStringLiteral(":/record/image/skin/record/menu_stop_normal.png")), QString(), this);
    d->poll = new QAction(QIcon(QStringLiteral(":/new/prefix1/image/skin/DlgBottomPollNormal.png")), QString(), this);
    d->extraScreen =
        new QAction(QIcon(QStringLiteral(":/meeting/image/skin/meeting/toolbar_screen_normal.png")), QString(), this);
    d->more = new MoreMenu(this);
    d->more->setIcon(QIcon(QStringLiteral(":/new/prefix1/image/skin/ShareBarMore.png")));
    d->end = new QAction(QIcon(QStringLiteral(":/new/prefix1/image/skin/ShareBarEndMeeting.png")), QString(), this);
    // The order of these calls is the order of the entries in the menu.
    addAction(d->invite);
    addAction(d->record);
    addAction(d->pause);
    addAction(d->stop);
    addAction(d->poll);
    addAction(d->extraScreen);
    addMenu(d->more);
    addAction(d->end);
    connect(d->invite, &QAction::triggered, this, &ShareMenu::sig_clickInvite);
    // ShareMenuPrivate is no QObject and has no slots, so lambdas carry the call; the menu is
    // their context object, which ties the connections to its life.
    connect(d->record, &QAction::triggered, this, [this] { d->onRecord(); });
    connect(d->pause, &QAction::triggered, this, [this] { d->onPause(); });
    connect(d->stop, &QAction::triggered, this, [this] { d->onStop(); });
    connect(d->poll, &QAction::triggered, this, &ShareMenu::sig_clickPoll);
    connect(d->extraScreen, &QAction::triggered, this, &ShareMenu::sig_extralScreenAction);
    connect(d->end, &QAction::triggered, this, &ShareMenu::sig_endAction);

    // The idle look comes first and updateRecordActions corrects it after. In the reverse order, a
    // menu made during a recording would lose its Pause and Stop entries.
    d->record->setVisible(d->canRecord());
    d->pause->setVisible(false);
    d->stop->setVisible(false);
    if (d->canRecord()) d->updateRecordActions();
    onLanguageChanged();
    CVLLanguageManager::getInstance()->addListener(this);
}

// Another container can mean another host and another recorder, so the right and the state are
// read again. Null goes back to the application's container.
void ShareMenu::setDataContainer(IConfDataContainer* container) {
    d->container = container;
    d->record->setVisible(d->canRecord());
    if (d->canRecord()) d->updateRecordActions();
}

void ShareMenu::setMeetingServices(IMeetingUiHost* host, MeetingFunction* checks) {
    d->host = host;
    d->checks = checks;
}

void ShareMenu::onLanguageChanged() {
    d->invite->setText(text("VL10489", "邀请"));
    d->record->setText(text("VL10224", "录制"));
    d->updatePauseAction();
    d->poll->setText(text("VL00918", "投票"));
    d->stop->setText(text("VL10037", "停止录制"));
    d->extraScreen->setText(text("VL10537", "分屏"));
    d->more->setTitle(text("VL10303", "更多"));
    d->end->setText(text("VL10387", "结束会议"));
}

void ShareMenu::showEvent(QShowEvent* event) {
    qCDebug(lcMeeting) << "ShareMenu show";
    // The right to record can change between openings, for example when the host role moves, so it
    // is checked each time.
    const bool allowed = d->canRecord();
    d->record->setVisible(allowed);
    if (allowed) d->updateRecordActions();
    d->extraScreen->setVisible(true);
    // Split screen needs a second screen: with a count of 1 the entry is hidden, with 2 it shows
    // unless isR7Meeting says otherwise.
    if (MeetingScreens::count() <= 1 || MeetingStator::getInstance()->isR7Meeting()) d->extraScreen->setVisible(false);
    MeetingMenu::showEvent(event);
}

QAction* ShareMenu::inviteAction() const { return d->invite; }
QAction* ShareMenu::recordAction() const { return d->record; }
QAction* ShareMenu::pauseAction() const { return d->pause; }
QAction* ShareMenu::stopAction() const { return d->stop; }
QAction* ShareMenu::pollAction() const { return d->poll; }
QAction* ShareMenu::extraScreenAction() const { return d->extraScreen; }
QAction* ShareMenu::endAction() const { return d->end; }
MoreMenu* ShareMenu::moreMenu() const { return d->more; }
