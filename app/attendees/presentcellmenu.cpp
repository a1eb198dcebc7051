/*
 * Runs the popup that acts on one participant. A caller sets the target id and then calls
 * showPopup, which reads that user's record, caches the audio and data states and words the items
 * to match. A press is turned into an item by its height alone, and runItem sends the matching
 * write to the room, using the cached states to choose between opposite requests. The target has
 * to be set before showPopup, since the texts and the cached states come from its record.
 */
#include "attendees/presentcellmenu.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <vector>

#include "attendees/attendeeservices.h"
#include "conference/confmsgwriter.h"
#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "shell/cvllanguagemanager.h"
#include "widgets/messageboxmanage.h"

class presentCellMenuPrivate {
public:
    DWORD target = 0;
    // Taken from the record in showPopup, so a press acts on what the menu displayed even if the
    // room has changed since. runItem also flips it when it sends a microphone request.
    BYTE audioState = 0;
    BYTE dataState = 0;
    // Indexed by Item, whose values 0 to 3 follow the creation order; kNone is -1 and must not be
    // used as an index.
    QLabel* items[4] = {};
};

namespace {

// Becomes null when the menu is destroyed by whatever route, so instance() can create a new one
// and deleteMenu does not free it twice.
QPointer<presentCellMenu> g_menu;

void deleteMenu() { delete g_menu.data(); }

}  // namespace

presentCellMenu* presentCellMenu::instance() {
    if (!g_menu) {
        g_menu = new presentCellMenu();
        // The menu has no parent widget to delete it, so a post routine does so while the
        // application object is being torn down.
        qAddPostRoutine(deleteMenu);
    }
    return g_menu.data();
}

presentCellMenu::presentCellMenu() : FloatChildUi(nullptr), d(std::make_unique<presentCellMenuPrivate>()) {
    setObjectName(QStringLiteral("presentCellMenu"));
    resize(120, 125);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QVBoxLayout();
    inner->setObjectName(QStringLiteral("verticalLayout"));
    inner->setSpacing(0);
    const QMargins m = inner->contentsMargins();
    inner->setContentsMargins(0, m.top(), m.right(), m.bottom());
    outer->addLayout(inner);
    const char* names[4] = {"presentCellMenu_label_1", "presentCellMenu_label2", "presentCellMenu_label_3",
                            "presentCellMenu_label_4"};
    for (int i = 0; i < 4; ++i) {
        d->items[i] = new QLabel(this);
        d->items[i]->setObjectName(QLatin1String(names[i]));
        d->items[i]->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        d->items[i]->setTextFormat(Qt::PlainText);
        // Equal stretch gives the visible items equal heights and hidden ones take no space;
        // itemAt counts on this split.
        inner->addWidget(d->items[i], 1);
    }
    setAttribute(Qt::WA_AlwaysShowToolTips);
    onLanguageChanged();
    CVLLanguageManager::getInstance()->addListener(this);
}

presentCellMenu::~presentCellMenu() { CVLLanguageManager::getInstance()->removeListener(this); }

QLabel* presentCellMenu::presenterItem() const { return d->items[kPresenter]; }
QLabel* presentCellMenu::microphoneItem() const { return d->items[kMicrophone]; }
QLabel* presentCellMenu::kickItem() const { return d->items[kKick]; }
QLabel* presentCellMenu::refuseItem() const { return d->items[kRefuse]; }

void presentCellMenu::setTargetUser(DWORD userId) { d->target = userId; }
DWORD presentCellMenu::targetUser() const { return d->target; }

// Sets just the two fixed texts. Those of the presenter and microphone items depend on the
// target's states, so showPopup picks them each time it reads a record.
void presentCellMenu::onLanguageChanged() {
    d->items[kKick]->setText(AttendeeServices::text("VL10464", QStringLiteral("踢出会议")));
    d->items[kRefuse]->setText(AttendeeServices::text("VL10252", QStringLiteral("拒绝申请")));
}

void presentCellMenu::showPopup() {
    // Hiding first means that an unknown user, or the local user as target, ends with the popup
    // closed rather than still open for an earlier target.
    hide();
    IConfDataContainer* c = AttendeeServices::container();
    if (!c) {
        FloatChildUi::showPopup();
        return;
    }
    IUserManager* users = c->GetUserManager();
    RoomUserInfo r;
    if (!users || users->GetUser(d->target, r) != 1 || d->target == users->GetLocalUserID()) return;
    d->audioState = r.Audio.State;
    d->dataState = r.DataState;
    d->items[kRefuse]->hide();
    d->items[kPresenter]->setVisible(r.TerminalType != 4);
    if (r.Audio.State == 0)
        d->items[kMicrophone]->setText(AttendeeServices::text("VL10172", QStringLiteral("取消静音")));
    else if (r.Audio.State == 1)
        d->items[kMicrophone]->setText(AttendeeServices::text("VL00189", QStringLiteral("Permit Speak")));
    else
        d->items[kMicrophone]->setText(AttendeeServices::text("VL10506", QStringLiteral("静音")));
    if (r.DataState == 2) {
        d->items[kPresenter]->setText(AttendeeServices::text("VL10171", QStringLiteral("取消主讲")));
    } else {
        d->items[kPresenter]->setText(AttendeeServices::text("VL10427", QStringLiteral("设为主讲")));
        if (r.DataState == 1) d->items[kRefuse]->show();
    }
    FloatChildUi::showPopup();
}

// Splits the height evenly among the shown items and returns the first whose lower edge is not
// above y. With h 125, the presenter item shown and refuse hidden, n is 3 and the edges are 41, 83
// and 125, so y 50 gives kMicrophone.
presentCellMenu::Item presentCellMenu::itemAt(int y, int h, bool presenterVisible, bool refuseVisible) {
    int n = 3 + (refuseVisible ? 1 : 0);
    std::vector<Item> order;
    if (presenterVisible) {
        order = {kPresenter, kMicrophone, kKick, kRefuse};
    } else {
        n -= 1;
        order = {kMicrophone, kKick, kRefuse};
    }
    if (n <= 0) return kNone;
    for (int k = 1; k <= static_cast<int>(order.size()); ++k) {
        // kRefuse stays in the order even when hidden; the k <= n test turns a hit on it into
        // kNone.
        if (y <= k * h / n) return k <= n ? order[static_cast<size_t>(k - 1)] : kNone;
    }
    return kNone;
}

void presentCellMenu::mousePressEvent(QMouseEvent* event) {
    if (rect().contains(event->pos())) {
        runItem(itemAt(event->pos().y(), height(), !d->items[kPresenter]->isHidden(), !d->items[kRefuse]->isHidden()));
    }
    hidePopup();
}

void presentCellMenu::runItem(Item item) {
    IConfDataContainer* c = AttendeeServices::container();
    if (!c || item == kNone) return;
    IUserManager* users = c->GetUserManager();
    IConfMsgWriter* writer = c->GetMsgWriter();
    if (!users || !writer) return;
    const DWORD target = d->target;
    RoomUserInfo r;
    switch (item) {
        case kPresenter: {
            if (d->dataState != 0 && d->dataState != 1) {
                writer->WriteUserDataState(target, 0);
                break;
            }
            std::vector<RoomUserInfo> list;
            users->GetUserList(list, kUserListWithLocal);
            const RoomUserInfo* presenter = nullptr;
            for (const RoomUserInfo& u : list) {
                if (u.DataState == 2) {
                    presenter = &u;
                    break;
                }
            }
            // Confirmation is needed when the right would be taken from someone other than the
            // host. With no presenter, or with the host presenting, it is granted at once.
            if (presenter && presenter->UserID != users->GetHostUserID()) {
                MessageBoxInfo info;
                info.id = 5;
                info.title = AttendeeServices::text("VL10522", QStringLiteral("Velmora"));
                info.text = AttendeeServices::text(
                    "VL10255", QStringLiteral("授予此用户主讲权，将取消当前主讲的权限，确认是否继续授予主讲？"));
                info.focusButton = 0;
                // The user asked about this target; a later menu target must
                // not receive the right.
                info.callback = [target](MessageBoxReply reply) {
                    if (reply == MessageBoxReplyNo) return;
                    IConfDataContainer* now = AttendeeServices::container();
                    if (IConfMsgWriter* w = now ? now->GetMsgWriter() : nullptr) w->WriteUserDataState(target, 2);
                };
                MessageboxManage::getInstance()->showQuestion(info);
            } else {
                writer->WriteUserDataState(target, 2);
            }
            break;
        }
        case kMicrophone:
            if (users->GetUser(target, r) == 1) {
                // 2 becomes 0 and anything else becomes 2, so the same item also grants a request
                // waiting in state 1.
                d->audioState = d->audioState == 2 ? 0 : 2;
                writer->WriteUserAudioState(target, r.Audio.MediaID, d->audioState);
            }
            break;
        case kKick:
            writer->WriteKickUser(users->GetLocalUserID(), target);
            break;
        case kRefuse:
            // The current record supplies the media id and shows that the user is still there; the
            // cached states decide which requests are refused, possibly both.
            if (users->GetUser(target, r) == 1) {
                if (d->audioState == 1) writer->WriteUserAudioState(target, r.Audio.MediaID, 0);
                if (d->dataState == 1) writer->WriteUserDataState(target, 0);
            }
            break;
        case kNone:
            break;
    }
}
