/*
 * Keeps the attendee list in step with the meeting. Signals from the meeting controller arrive in
 * the slots, which find the participant's entry by the key made from the user id, then add, change
 * or delete it. A change that affects the order asks for a sort, while one that affects only the
 * look updates a single row. Drawing goes the other way: setItemWidgetByData copies an entry's
 * record and states into a row widget and picks its style sheet. Signals for users without an
 * entry are logged or ignored.
 */
#include "attendees/presentlistdelegate.h"

#include <QDebug>

#include "attendees/attendeeservices.h"
#include "attendees/presentcell.h"
#include "attendees/presenterdata.h"
#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "shell/logcategories.h"
#include "shell/meetingcontroller.h"
#include "shell/skinimages.h"
#include "widgets/vllistview.h"

namespace {

// A user may have several video channels; the row has one camera icon, so the largest state wins.
// States 0 and 2 give 2, and no channels give 0.
BYTE highestVideoState(const RoomUserInfo& info) {
    BYTE v = 0;
    for (const auto& ch : info.VideoChannels.GetChannelMap()) v = std::max(v, ch.second.State);
    return v;
}

// The qssState property of a label selects its picture, so these values must agree with what the
// row sets. For the microphone, 0 and 1 share the closed picture, 3 and 4 the closed telephone
// one, 2 and 5 are the open counterparts, and 6 shows none.
const char kFixedRules[] =
    "QWidget#PresentCell{background-color:transparent;}"
    "QWidget#PresentCell QWidget{background-color:transparent;}"
    "QWidget#PresentCell QLabel{background-color:transparent;}"
    "QWidget#PresentCell QLabel#PresentCell_nameLabel{font:12px \"Arial\";}"
    "QWidget#PresentCell QLabel#phoneLabel{image:url(:/new/prefix1/image/skin/phone.png);}"
    "QWidget#PresentCell QLabel#PresentCell_cameraLabel[qssState=\"0\"]{image:url(:/new/prefix1/image/skin/"
    "VideoCloseStatus.png);}"
    "QWidget#PresentCell QLabel#PresentCell_cameraLabel[qssState=\"1\"]{image:url(:/new/prefix1/image/skin/"
    "VideoOpenStatus.png);}"
    "QWidget#PresentCell QLabel#PresentCell_cameraLabel[qssState=\"2\"]{background-color:transparent;image:none;}"
    "QWidget#PresentCell QLabel#PresentCell_applyLabel[qssState=\"0\"]{background-color:transparent;}"
    "QWidget#PresentCell QLabel#PresentCell_applyLabel[qssState=\"1\"]{image:url(:/new/prefix1/image/skin/"
    "PresenterApplyStatus.png);}"
    "QWidget#PresentCell QLabel#AudioCell_applyLabel[qssState=\"0\"]{background-color:transparent;}"
    "QWidget#PresentCell QLabel#AudioCell_applyLabel[qssState=\"1\"]{image:url(:/new/prefix1/image/skin/"
    "MicApplyStatus.png);}"
    "QWidget#PresentCell QLabel#PresentCell_audioLabel[qssState=\"0\"]{image:url(:/new/prefix1/image/skin/"
    "MicCloseStatus.png);}"
    "QWidget#PresentCell QLabel#PresentCell_audioLabel[qssState=\"1\"]{image:url(:/new/prefix1/image/skin/"
    "MicCloseStatus.png);}"
    "QWidget#PresentCell QLabel#PresentCell_audioLabel[qssState=\"2\"]{image:url(:/new/prefix1/image/skin/"
    "MicOpenStatus.png);}"
    "QWidget#PresentCell QLabel#PresentCell_audioLabel[qssState=\"3\"]{image:url(:/new/prefix1/image/skin/"
    "PhoneMicCloseStatus.png);}"
    "QWidget#PresentCell QLabel#PresentCell_audioLabel[qssState=\"4\"]{image:url(:/new/prefix1/image/skin/"
    "PhoneMicCloseStatus.png);}"
    "QWidget#PresentCell QLabel#PresentCell_audioLabel[qssState=\"5\"]{image:url(:/new/prefix1/image/skin/"
    "PhoneMicOpenStatus.png);}"
    "QWidget#PresentCell QLabel#PresentCell_audioLabel[qssState=\"6\"]{background-color:transparent;}"
    "QWidget#PresentCell QLabel#PresentCell_nameLabel[qssState=\"0\"]{color:#FF7300;font:12px \"Arial\";}"
    "QWidget#PresentCell QLabel#PresentCell_nameLabel[qssState=\"1\"]{color:black;font:12px \"Arial\";}";

}  // namespace

PresentListDelegate::PresentListDelegate(QObject* parent) {
    initSkinImages();
    setParent(parent);
    MeetingController* src = AttendeeServices::meetingSignals();
    // Without a signal source nothing is connected, and entries change only through direct calls.
    if (!src) return;
    connect(src, &MeetingController::userEnter, this, &PresentListDelegate::slot_userEnter);
    connect(src, &MeetingController::userLeave, this, &PresentListDelegate::slot_userLeave);
    connect(src, &MeetingController::userOnline, this, &PresentListDelegate::slot_userOnline);
    connect(src, &MeetingController::userAudioState, this, &PresentListDelegate::slot_userAudioState);
    connect(src, &MeetingController::userVideoState, this, &PresentListDelegate::slot_userVideoState);
    connect(src, &MeetingController::userDataState, this, &PresentListDelegate::slot_userDataState);
    connect(src, &MeetingController::hostNotifySignal, this, &PresentListDelegate::slot_hostNotifySignal);
}

PresentListDelegate::~PresentListDelegate() = default;

QWidget* PresentListDelegate::createItemWidget() { return new PresentCell(nullptr); }

// Terminal type 4 gets the telephone picture without a border; other types get a green disc for
// the initial, rounded by the 17px radius. Both picture rules match only inside a widget named
// IMeetingWindow.
QString PresentListDelegate::rowStyleSheet(bool selected, int terminalType) {
    QString sheet;
    if (selected) {
        sheet = QStringLiteral("QWidget#PresentCell QWidget{background-color: #e9eff4;}");
    } else {
        sheet = QStringLiteral(
            "QWidget#PresentCell QWidget{background-color: white;}"
            "QWidget#PresentCell QWidget:hover{background-color: #f4f7fb;}");
    }
    sheet += QLatin1String(kFixedRules);
    if (terminalType == 4) {
        sheet += QStringLiteral(
            "QWidget#IMeetingWindow QWidget#PresentCell QLabel#pictureLabel{image: "
            "url(:/new/prefix1/image/skin/PhoneCallUser.png);border-width:0px;}");
    } else {
        sheet += QStringLiteral(
            "QWidget#IMeetingWindow QWidget#PresentCell QLabel#pictureLabel{border-style:solid;border-width:1px;"
            "border-color:white;border-radius:17px;color:#ffffff;font:bold 24px \"Arial\";"
            "background-color:#2b9f68;}");
    }
    return sheet;
}

void PresentListDelegate::setItemWidgetByData(VLListViewData* data, QWidget* cell) {
    auto* row = qobject_cast<PresentCell*>(cell);
    if (!row) {
        qCDebug(lcMeeting) << "PresentListViewDataDelegate setItemWidgetByData's itemwidget is nullptr";
        return;
    }
    auto* item = dynamic_cast<PresenterData*>(data);
    if (!item) {
        qCDebug(lcMeeting) << "PresentListViewDataDelegate setItemWidgetByData's data is nullptr";
        return;
    }
    const RoomUserInfo info = item->userInfo();
    // Rows are re-bound on every refresh; an unchanged sheet is not set
    // again, which would re-polish the whole row.
    const QString sheet = rowStyleSheet(item->isSelected(), info.TerminalType);
    if (row->styleSheet() != sheet) row->setStyleSheet(sheet);
    row->setUserInfo(info);
    row->refreshName(info.UserID);
    // The states come from the item, not from info: the signal slots update the item's states and
    // leave its record as it was on entry. The audio state is passed twice, here for the
    // microphone and below for the speak request.
    row->setAudioState(info.UserID, item->audioState());
    row->setVideoState(info.UserID, item->videoState());
    row->setDataState(info.UserID, item->dataState());
    row->setAudioApplyState(info.UserID, item->audioState());
}

void PresentListDelegate::onClick(QWidget*, VLListViewData* data, bool) {
    // The row's sheet depends on isSelected, so the clicked row is updated to pick up a changed
    // selection.
    if (listView() && data) listView()->updateCell(data->key());
}

int PresentListDelegate::userCount() const { return viewCount(); }

PresenterData* PresentListDelegate::entry(DWORD userId) const {
    return dynamic_cast<PresenterData*>(findData(PresenterData::keyOf(userId)));
}

// An unknown user also gives 0, so the result alone does not tell whether there is an entry.
BYTE PresentListDelegate::audioStateOf(DWORD userId) const {
    PresenterData* item = entry(userId);
    return item ? item->audioState() : 0;
}

void PresentListDelegate::refreshRow(const QString& key) {
    if (listView()) listView()->updateCell(key);
}

void PresentListDelegate::slot_userEnter(RoomUserInfo& userInfo) {
    // A terminal of type 8 gets no row of its own; its audio state goes to the entry with its user
    // id, if there is one.
    if (userInfo.TerminalType == 8) {
        slot_userAudioState(userInfo.UserID, userInfo.Audio.State);
        return;
    }
    // slot_userOnline leads here too, so a user may be reported twice. The entry already present
    // is kept unchanged, with its states and priority.
    if (containsData(PresenterData::keyOf(userInfo.UserID))) return;
    auto* item = new PresenterData(userInfo);
    // Must come before addPriorityBits, because it overwrites the whole value. Right 2 with data
    // state 0 gives 1, and audio state 2 then raises it to 3.
    item->setPriority(PresenterData::basePriority(userInfo.UserID, userInfo.Right, userInfo.DataState));
    item->setName(AttendeeServices::fromWide(userInfo.DisplayName));
    item->setAudioState(userInfo.Audio.State);
    if (userInfo.Audio.State != 0 && userInfo.Audio.State != 3) item->addPriorityBits(PresenterData::kAudioBit);
    // A row shows the record's own video and data states until signals come.
    item->setVideoState(highestVideoState(userInfo));
    item->setDataState(userInfo.DataState);
    // dataCount is read before the insertion, so in a list of at most 10 cells the entries added
    // at counts 0, 2 and 4 notify and those at 1 and 3 do not. Above 10 cells none does. The sort
    // is requested either way.
    const bool notify = (!listView() || listView()->cellCount() <= 10) && dataCount() % 2 == 0;
    addData(item, notify);
    requestSort();
}

void PresentListDelegate::slot_userLeave(RoomUserInfo userInfo) {
    // When a type 8 terminal bound to another user leaves, that user's row stays and goes back to
    // the audio state in the user's own record. If the bound user cannot be found, nothing
    // changes.
    if (userInfo.TerminalType == 8 && userInfo.BindAccessID != 0) {
        IConfDataContainer* c = AttendeeServices::container();
        IUserManager* users = c ? c->GetUserManager() : nullptr;
        RoomUserInfo bound;
        if (users && users->GetAccessUser(userInfo.BindAccessID, bound) == 1)
            slot_userAudioState(bound.UserID, bound.Audio.State);
        return;
    }
    VLListViewData* item = findData(PresenterData::keyOf(userInfo.UserID));
    if (!item) return;
    // Taken out of the list before the delete, so that the list does not keep a pointer to a freed
    // entry; dataChanged follows once both are done.
    removeData(item);
    delete item;
    emit dataChanged();
}

void PresentListDelegate::slot_userOnline(RoomUserInfo& userInfo) { slot_userEnter(userInfo); }

void PresentListDelegate::slot_userAudioState(DWORD dwStateUserID, BYTE bAudioState) {
    PresenterData* item = entry(dwStateUserID);
    if (!item) {
        qCDebug(lcMeeting) << "slot_userAudioState user is not exist" << dwStateUserID;
        return;
    }
    item->setAudioState(bAudioState);
    // States 0 and 3 carry no audio bit, the same rule as on entry. As the bit can move the row, a
    // sort is requested instead of a single row update.
    if (bAudioState != 0 && bAudioState != 3)
        item->addPriorityBits(PresenterData::kAudioBit);
    else
        item->clearPriorityBits(PresenterData::kAudioBit);
    requestSort();
}

void PresentListDelegate::slot_userDataState(DWORD dwStateUserID, BYTE bDataState) {
    PresenterData* item = entry(dwStateUserID);
    if (!item) {
        qCDebug(lcMeeting) << "slot_userDataState user is not exist " << dwStateUserID;
        return;
    }
    // The priority is left alone, even for state 2: the presenter bit of an existing entry changes
    // in slot_hostNotifySignal. Updating the one row is therefore enough here.
    item->setDataState(bDataState);
    refreshRow(item->key());
}

void PresentListDelegate::slot_userVideoState(DWORD dwStateUserID, BYTE bState, BYTE) {
    PresenterData* item = entry(dwStateUserID);
    if (!item) {
        qCDebug(lcMeeting) << "slot_userVideoState user is not exist " << dwStateUserID;
        return;
    }
    item->setVideoState(bState);
    refreshRow(item->key());
}

void PresentListDelegate::slot_hostNotifySignal(DWORD dwStateUserID) {
    PresenterData* item = entry(dwStateUserID);
    if (!item) {
        qCDebug(lcMeeting) << "slot_hostNotifySignal user is not exist " << dwStateUserID;
        return;
    }
    RoomUserInfo info;
    if (!AttendeeServices::user(dwStateUserID, info)) return;
    // Decided from the current record, not from the entry's stored states. For right 2, data state
    // 2 sets the presenter bit, taking an attendee with audio from 3 to 7, and 0 clears it again.
    // Other combinations, such as data state 1 or a host with right 3, keep the priority and
    // request no sort.
    if (info.Right == 2 && info.DataState == 2) {
        item->addPriorityBits(PresenterData::kPresenterBit);
        requestSort();
    } else if (info.Right == 2 && info.DataState == 0) {
        item->clearPriorityBits(PresenterData::kPresenterBit);
        requestSort();
    }
}
