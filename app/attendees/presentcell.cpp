/*
 * Shows one participant as a row: picture or initial, name with role suffix, and icons for
 * requests, camera and audio, each chosen by a style state number. setUserInfo loads a participant
 * and runs the other setters, which can also be called singly when one state changes. The state
 * itself comes in as an argument, while rights, channels and terminal data are looked up in the
 * user manager, so that record has to be current before a setter runs. A press by the host opens
 * the shared menu for the row's user.
 */
#include "attendees/presentcell.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "attendees/attendeenames.h"
#include "attendees/attendeeservices.h"
#include "attendees/presentcellmenu.h"
#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"
#include "shell/logcategories.h"
#include "widgets/vllabel.h"

// Besides the widgets it keeps only the id of the participant shown, 0 until setUserInfo has run.
// The widgets belong to the cell through their Qt parents, so nothing is deleted here.
class PresentCellPrivate {
public:
    DWORD userId = 0;
    QWidget* content = nullptr;
    QWidget* pictureContainer = nullptr;
    QLabel* pictureLabel = nullptr;
    QLabel* phoneLabel = nullptr;
    VLLabel* nameLabel = nullptr;
    VLLabel* applyLabel = nullptr;
    VLLabel* audioApplyLabel = nullptr;
    VLLabel* cameraLabel = nullptr;
    VLLabel* audioLabel = nullptr;

    static VLLabel* iconLabel(QWidget* parent, const char* name) {
        auto* l = new VLLabel(parent);
        l->setObjectName(QLatin1String(name));
        l->setFixedSize(35, 35);
        return l;
    }

    void build(PresentCell* q) {
        q->setObjectName(QStringLiteral("PresentCell"));
        q->resize(300, 44);
        q->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // Minimum and maximum heights are both 44, so rows keep one height while the width can
        // grow from 300.
        q->setMinimumSize(300, 44);
        q->setMaximumSize(1999999, 44);
        auto* vertical = new QVBoxLayout(q);
        vertical->setObjectName(QStringLiteral("verticalLayout"));
        vertical->setSpacing(0);
        vertical->setContentsMargins(0, 0, 0, 0);
        content = new QWidget(q);
        content->setObjectName(QStringLiteral("widget"));
        auto* row = new QHBoxLayout(content);
        row->setObjectName(QStringLiteral("horizontalLayout"));
        row->setSpacing(0);
        row->setContentsMargins(0, 0, 3, 0);
        auto* space = new QLabel(content);
        space->setObjectName(QStringLiteral("spaceLabel"));
        space->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        space->setMinimumSize(5, 0);
        space->setMaximumSize(5, 16777215);
        row->addWidget(space);
        pictureContainer = new QWidget(content);
        pictureContainer->setObjectName(QStringLiteral("pictureContainer"));
        pictureContainer->setFixedSize(35, 35);
        pictureLabel = new QLabel(pictureContainer);
        pictureLabel->setObjectName(QStringLiteral("pictureLabel"));
        pictureLabel->setGeometry(0, 0, 35, 35);
        pictureLabel->setFixedSize(35, 35);
        pictureLabel->setAlignment(Qt::AlignCenter);
        // Plain text keeps a name that contains markup from being rendered as such; the name label
        // is set the same way.
        pictureLabel->setTextFormat(Qt::PlainText);
        phoneLabel = new QLabel(pictureContainer);
        phoneLabel->setObjectName(QStringLiteral("phoneLabel"));
        // Positioned by hand and not by a layout, so it overlaps the picture: x 25 plus 10 px of
        // width ends at the right edge of the 35 px container.
        phoneLabel->setGeometry(25, 23, 10, 10);
        phoneLabel->setFixedSize(10, 10);
        row->addWidget(pictureContainer);
        row->addItem(new QSpacerItem(4, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
        nameLabel = new VLLabel(content);
        nameLabel->setObjectName(QStringLiteral("PresentCell_nameLabel"));
        nameLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        nameLabel->setMinimumSize(35, 35);
        nameLabel->setMaximumSize(16777215, 35);
        nameLabel->setTextFormat(Qt::PlainText);
        row->addWidget(nameLabel);
        row->addItem(new QSpacerItem(1, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
        applyLabel = iconLabel(content, "PresentCell_applyLabel");
        audioApplyLabel = iconLabel(content, "AudioCell_applyLabel");
        cameraLabel = iconLabel(content, "PresentCell_cameraLabel");
        audioLabel = iconLabel(content, "PresentCell_audioLabel");
        row->addWidget(applyLabel);
        row->addWidget(audioApplyLabel);
        row->addWidget(cameraLabel);
        row->addWidget(audioLabel);
        vertical->addWidget(content);
        auto* line = new QFrame(q);
        line->setObjectName(QStringLiteral("line"));
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setMaximumHeight(1);
        line->setStyleSheet(QStringLiteral("background-color: #e6e6e6;"));
        vertical->addWidget(line);
    }
};

namespace {

IUserManager* userManager() {
    IConfDataContainer* c = AttendeeServices::container();
    return c ? c->GetUserManager() : nullptr;
}

// State 1 of a request icon: a pending request seen by the host, or one's own.
int requestIconState(DWORD userId, BYTE state) {
    // Other states, and a missing user manager, give 0, the icon's state without a visible
    // request.
    if (state != 1) return 0;
    IUserManager* users = userManager();
    if (!users) return 0;
    const DWORD local = users->GetLocalUserID();
    // If participant 7 asks, the host's list and 7's own list get 1 for that row, and the other
    // participants get 0.
    return (users->GetHostUserID() == local || userId == local) ? 1 : 0;
}

}  // namespace

PresentCell::PresentCell(QWidget* parent) : QWidget(parent), d(std::make_unique<PresentCellPrivate>()) {
    d->build(this);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    d->phoneLabel->hide();
    d->nameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // No participant is set yet and the stored id is 0, so the name normally stays empty until
    // setUserInfo is called.
    onLanguageChanged();
    CVLLanguageManager::getInstance()->addListener(this);
}

// Takes the cell off the listener list it joined in the constructor, so a language change can't
// call a deleted cell.
PresentCell::~PresentCell() { CVLLanguageManager::getInstance()->removeListener(this); }

QLabel* PresentCell::pictureLabel() const { return d->pictureLabel; }
QLabel* PresentCell::phoneLabel() const { return d->phoneLabel; }
VLLabel* PresentCell::nameLabel() const { return d->nameLabel; }
VLLabel* PresentCell::applyLabel() const { return d->applyLabel; }
VLLabel* PresentCell::audioApplyLabel() const { return d->audioApplyLabel; }
VLLabel* PresentCell::cameraLabel() const { return d->cameraLabel; }
VLLabel* PresentCell::audioLabel() const { return d->audioLabel; }
DWORD PresentCell::userId() const { return d->userId; }

void PresentCell::setUserInfo(const RoomUserInfo& info) {
    // The id is stored first because mouse presses and language changes later act on it without
    // being given a user.
    d->userId = info.UserID;
    const QString name = AttendeeServices::fromWide(info.DisplayName);
    // A cell shows one participant after another; an unchanged sheet is not
    // set again, which would re-polish the label.
    const QString sheet = info.TerminalType == 4
                              ? QString()
                              : QStringLiteral(
                                    "color:white; border-style:solid;border-width:2px;background-color:white;"
                                    "border-radius:17px;font:bold 20px \"Arial\";") +
                                    GuiCommon::headColorStyleSheet(name);
    if (d->pictureLabel->styleSheet() != sheet) d->pictureLabel->setStyleSheet(sheet);
    // With TerminalType 4 the letter is left out along with its coloured sheet.
    d->pictureLabel->setText(info.TerminalType == 4 ? QString() : AttendeeNames::initial(name));
    d->phoneLabel->setVisible(info.TerminalType == 3);
    // The name is read from the user manager's record and not from info, as roles are needed for
    // the suffix.
    refreshName(info.UserID);
    setDataState(info.UserID, info.DataState);
    // Audio.State feeds two icons: the value 1 marks a request here, and setAudioState below shows
    // the state itself.
    setAudioApplyState(info.UserID, info.Audio.State);
    // Several channels are reduced to the highest state among them: 0, 2 and 1 give 2. Without
    // channels it stays 0.
    BYTE video = 0;
    for (const auto& ch : info.VideoChannels.GetChannelMap()) video = std::max(video, ch.second.State);
    setVideoState(info.UserID, video);
    setAudioState(info.UserID, info.Audio.State);
}

// Rebuilds the name label and its tooltip from the current record. For an unknown user it returns
// false and leaves the label as it was.
bool PresentCell::refreshName(DWORD userId) {
    IUserManager* users = userManager();
    RoomUserInfo r;
    if (!users || users->GetUser(userId, r) != 1) {
        qCDebug(lcMeeting) << "slot_userDataState user not find" << userId;
        return false;
    }
    const QString name = AttendeeServices::fromWide(r.DisplayName);
    const bool local = userId == users->GetLocalUserID();
    const bool host = r.Right == 3;
    // A host who also presents is labelled as host only.
    const bool presenter = r.DataState == 2 && !host;
    QString suffix;
    // This condition guarantees at least one item, so empty brackets can't appear. The local
    // user's presenter label needs only DataState 2, while for someone else Right must be 2 as
    // well.
    if (local || host || (r.Right == 2 && r.DataState == 2)) {
        QString items;
        if (local) items += AttendeeServices::text("VL10238", QStringLiteral("我"));
        // Each role has two texts, and the one with a leading comma is used when something already
        // stands before it. For a local host, "我" is followed by ",主席", giving "(我,主席)".
        if (host)
            items += items.isEmpty() ? AttendeeServices::text("VL10060", QStringLiteral("主席"))
                                     : AttendeeServices::text("VL10008", QStringLiteral(",主席"));
        if (presenter)
            items += items.isEmpty() ? AttendeeServices::text("VL10066", QStringLiteral("主讲"))
                                     : AttendeeServices::text("VL10009", QStringLiteral(",主讲"));
        suffix = QStringLiteral("(") + items + QStringLiteral(")");
    }
    // The label has separate style states for a plain name, 1, and for a name with a suffix, 0.
    d->nameLabel->setQssState(suffix.isEmpty() ? 1 : 0);
    d->nameLabel->setToolTip((name + suffix).toHtmlEscaped());
    // Measured with the fixed row font and not the label's own, so the cut doesn't depend on the
    // style state set above. The tooltip keeps the uncut text.
    d->nameLabel->setText(AttendeeNames::rowText(name, suffix, AttendeeNames::rowFont()));
    return true;
}

void PresentCell::setDataState(DWORD userId, BYTE dataState) {
    d->applyLabel->setQssState(requestIconState(userId, dataState));
}

void PresentCell::setAudioApplyState(DWORD userId, BYTE audioState) {
    d->audioApplyLabel->setQssState(requestIconState(userId, audioState));
}

// Maps the video state to the camera icon: 0 and 1 give 0, 2 gives 1. A higher value, or a user
// without video, gives 2.
void PresentCell::setVideoState(DWORD userId, BYTE videoState) {
    IUserManager* users = userManager();
    RoomUserInfo r;
    const bool found = users && users->GetUser(userId, r) == 1;
    const bool hasVideo = found && r.VideoChannels.GetChannelCount() > 0;
    // In such a meeting the local user counts as having video even when the record lists no
    // channels.
    const bool localR7 = users && userId == users->GetLocalUserID() && AttendeeServices::isR7Meeting();
    int state = 2;
    if (hasVideo || localR7) {
        if (videoState < 2)
            state = 0;
        else if (videoState == 2)
            state = 1;
    }
    d->cameraLabel->setQssState(state);
}

// The icon states form two groups of three: 0 to 2 normally and 3 to 5 with BindTerminal set, so
// audio state 2 with a bound terminal gives 5. An unknown user, no audio or a state above 2 gives
// 6.
void PresentCell::setAudioState(DWORD userId, BYTE audioState) {
    RoomUserInfo r;
    int state = 6;
    if (AttendeeServices::user(userId, r) && r.Audio.HasAudio && audioState <= 2)
        state = audioState + (r.BindTerminal ? 3 : 0);
    d->audioLabel->setQssState(state);
}

// The role words in the name are the only translated text in the cell, so the icons need no
// update.
void PresentCell::onLanguageChanged() { refreshName(d->userId); }

// Puts the menu to the right of the row, or to its left if it would pass the desktop's right edge.
// With a row of 300, a menu of 200 and a desktop of 1920, x 1400 gives 1700, while x 1500 would
// end at 2000 and gives 1300.
QPoint PresentCell::menuPosition(const QPoint& p, int rowWidth, int menuWidth, int desktopWidth) {
    if (p.x() + rowWidth + menuWidth > desktopWidth) return QPoint(p.x() - menuWidth, p.y());
    return QPoint(p.x() + rowWidth, p.y());
}

void PresentCell::mousePressEvent(QMouseEvent* event) {
    RoomUserInfo me;
    if (AttendeeServices::localUser(me) && me.Right == 3) {
        // One menu instance serves all cells, so its place and target user are set anew before
        // each popup; otherwise it could act on the user of an earlier press.
        presentCellMenu* menu = presentCellMenu::instance();
        // pos() is relative to the parent, so the parent converts it to global coordinates; a cell
        // without a parent is a window and its position is global already.
        const QPoint p = parentWidget() ? parentWidget()->mapToGlobal(pos()) : pos();
        const QScreen* s = screen();
        const int desktopWidth = s ? s->virtualSize().width() : 0;
        menu->move(menuPosition(p, width(), menu->width(), desktopWidth));
        menu->setTargetUser(d->userId);
        menu->showPopup();
    }
    // Ignoring the event passes it on to the parent widget, whether or not the menu was opened.
    event->ignore();
}
