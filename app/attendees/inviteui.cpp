/*
 * Builds the invitation panel and turns the current room's data into mail links, clipboard text
 * and an invitation request. InviteUIPrivate creates the widgets first, and the constructor then
 * connects their signals to the slots. Container, room and user records are fetched again for each
 * action and not kept, so an action uses the room that is current at that moment; where a record
 * is missing, its value becomes empty text. Sending is the one path with a strict order: commit
 * typed text, copy the addresses, clear the text, invite, save, close.
 */
#include "attendees/inviteui.h"

#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

#include "attendees/attendeeservices.h"
#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "database/timezonetables.h"
#include "im/emailservice.h"
#include "invite/emailinputtextedit.h"
#include "invite/meetinginviteuserimpl.h"
#include "invite/vlmeetingee.h"
#include "shell/cvllanguagemanager.h"
#include "widgets/vllabel.h"
#include "widgets/vltitlebar.h"
#include "widgets/vltoast.h"

// Holds plain pointers to the panel's parts and deletes none of them. Each part is given the panel
// or its body at construction, and the Qt widgets among them are destroyed with that parent.
class InviteUIPrivate {
public:
    VlTitleBar* titleBar = nullptr;
    QWidget* body = nullptr;
    QPushButton* gmail = nullptr;
    QPushButton* defaultMail = nullptr;
    QLabel* inviteByEmail = nullptr;
    QLabel* defaultMailbox = nullptr;
    QLabel* gmailbox = nullptr;
    QLabel* inviteByVelmora = nullptr;
    QPushButton* send = nullptr;
    QPushButton* copyInfo = nullptr;
    QPushButton* copyUrl = nullptr;
    VLMeetingee* meetingee = nullptr;
    MeetingInviteUserImpl* inviter = nullptr;

    static QPushButton* button(QWidget* parent, const char* name, const QRect& r, const char* type) {
        auto* b = new QPushButton(parent);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(r);
        b->setProperty("type", QLatin1String(type));
        return b;
    }
    static QLabel* label(QWidget* parent, const char* name, const QRect& r) {
        auto* l = new QLabel(parent);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(r);
        return l;
    }

    // Every position is fixed in pixels for a 600 x 505 panel, with no layout involved. The title
    // bar takes y 1 to 39 and the body starts at 40; with widths of 598 and a body 464 high, a
    // one-pixel frame stays free on all four sides. A change to one size must keep these sums.
    void build(InviteUI* q) {
        q->setObjectName(QStringLiteral("InviteUI"));
        q->resize(600, 505);
        titleBar = new VlTitleBar(q, true);
        titleBar->setObjectName(QStringLiteral("titileWidget"));
        titleBar->setGeometry(1, 1, 598, 39);
        body = new QWidget(q);
        body->setObjectName(QStringLiteral("widget"));
        body->setGeometry(1, 40, 598, 464);
        gmail = button(body, "InviteUI_GmailBtn", QRect(203, 60, 60, 60), "Gmail");
        defaultMail = button(body, "InviteUI_defautEmailBtn", QRect(38, 60, 60, 60), "defautEmail");
        inviteByEmail = label(body, "label_inviteByEmail", QRect(30, 20, 151, 30));
        defaultMailbox = label(body, "lbl_defaultmailbox", QRect(18, 120, 101, 25));
        defaultMailbox->setAlignment(Qt::AlignCenter);
        gmailbox = label(body, "lbl_gmailbox", QRect(183, 120, 101, 25));
        gmailbox->setAlignment(Qt::AlignCenter);
        inviteByVelmora = label(body, "label_inviteByVelmora", QRect(26, 166, 221, 30));
        send = button(body, "InviteUI_sendBtn", QRect(500, 166, 75, 30), "right");
        copyInfo = button(body, "InviteUI_copyInfoBtn", QRect(480, 419, 100, 30), "right");
        copyInfo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        copyUrl = button(body, "InviteUI_copyUrlBtn", QRect(374, 419, 100, 30), "right");
        copyUrl->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        meetingee = new VLMeetingee(body);
        meetingee->setObjectName(QStringLiteral("meetingee"));
        meetingee->setGeometry(26, 220, 551, 131);
        meetingee->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        meetingee->setContextMenuPolicy(Qt::NoContextMenu);
        inviter = new MeetingInviteUserImpl(q);
    }

    // Gives null when there is no container or the container has no current room, so callers check
    // the result before reading it.
    static RoomInfo* room() {
        IConfDataContainer* c = AttendeeServices::container();
        return c ? c->GetCurrentRoomInfo() : nullptr;
    }
};

InviteUI::InviteUI(QWidget* parent) : MeetingSubUI(parent), d(std::make_unique<InviteUIPrivate>()) {
    // Must come first: all the code below reads pointers that are null until build has run.
    d->build(this);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
    d->titleBar->excludeSiblingButtons();
    // The bar's handlers are cleared before the panel installs its own exit handler; in the other
    // order the new handler could be cleared as well.
    d->titleBar->clearHandlers();
    d->titleBar->setVisibleItems(19);
    d->titleBar->setExitHandler([this] { return close(); });
    d->titleBar->titleLabel()->setText(AttendeeServices::text("VL10490", QStringLiteral("邀请与会者")));
    connect(d->defaultMail, &QPushButton::clicked, this, &InviteUI::onDefaultEmailBtnClicked);
    connect(d->gmail, &QPushButton::clicked, this, &InviteUI::onGMailBtnClicked);
    connect(d->send, &QPushButton::clicked, this, &InviteUI::onSendBtnClicked);
    connect(d->copyUrl, &QPushButton::clicked, this, &InviteUI::onCopyURLBtnClicked);
    connect(d->copyInfo, &QPushButton::clicked, this, &InviteUI::onCopyInfoBtnCliecked);
    // Follows the editor's content itself, so pasted text and text removed by code also switch the
    // send button, not just typing. The event filter below does a similar check on key releases.
    connect(d->meetingee->textEdit(), &QTextEdit::textChanged, this,
            [this] { d->send->setEnabled(!d->meetingee->textEdit()->toPlainText().isEmpty()); });
    d->meetingee->setSaveInvitees(true);
    d->meetingee->installEventFilter(this);
    // textChanged reports changes only, so the starting state of the button has to be set by hand.
    d->send->setEnabled(false);
    d->meetingee->watchWidget(this);
    // A failed batch is told over the panel, or over the meeting window once
    // the panel has closed.
    connect(d->inviter, &MeetingInviteUserImpl::sigErrorMsg, this, [this](const QString& text) {
        // The panel also serves as the toast's base when it is hidden but has no parent, which
        // keeps the pointer from being null.
        QWidget* over = isVisible() || parentWidget() == nullptr ? static_cast<QWidget*>(this) : parentWidget();
        VLToast::getInstance()->showToastOnWidget(over, text, kToastMs);
    });
    // Fills in the labels for the first time; later calls come through the listener registered on
    // the next line.
    onLanguageChanged();
    CVLLanguageManager::getInstance()->addListener(this);
}

// Pairs with addListener in the constructor. Without it the language manager would keep a pointer
// to a destroyed panel and call it at the next language change.
InviteUI::~InviteUI() { CVLLanguageManager::getInstance()->removeListener(this); }

QPushButton* InviteUI::defaultMailButton() const { return d->defaultMail; }
QPushButton* InviteUI::webMailButton() const { return d->gmail; }
QPushButton* InviteUI::sendButton() const { return d->send; }
QPushButton* InviteUI::copyUrlButton() const { return d->copyUrl; }
QPushButton* InviteUI::copyInfoButton() const { return d->copyInfo; }
VlTitleBar* InviteUI::titleBar() const { return d->titleBar; }
VLMeetingee* InviteUI::meetingee() const { return d->meetingee; }
MeetingInviteUserImpl* InviteUI::inviter() const { return d->inviter; }

// Sets all translated texts of the panel in one place, so a new label needs its text added here to
// follow a language change. The second argument of each lookup is the default text for that key.
void InviteUI::onLanguageChanged() {
    d->titleBar->titleLabel()->setText(AttendeeServices::text("VL10490", QStringLiteral("邀请与会者")));
    d->meetingee->editor()->setPlaceholderText(AttendeeServices::text("VL10447", QStringLiteral("请输入与会者邮箱")));
    d->inviteByEmail->setText(AttendeeServices::text("VL10488", QStringLiteral("通过邮件邀请")));
    d->defaultMailbox->setText(AttendeeServices::text("VL10520", QStringLiteral("默认邮箱")));
    d->gmailbox->setText(QStringLiteral("Gmail"));
    d->inviteByVelmora->setText(AttendeeServices::text("VL10487", QStringLiteral("通过Velmora邀请")));
    d->send->setText(AttendeeServices::text("VL10489", QStringLiteral("邀请")));
    d->copyUrl->setText(AttendeeServices::text("VL10191", QStringLiteral("复制链接")));
    d->copyInfo->setText(AttendeeServices::text("VL10189", QStringLiteral("复制会议信息")));
}

QString InviteUI::mailSubject() const {
    return AttendeeServices::text("VL00488", QStringLiteral("Hi，来和我一起参加会议吧"));
}

// Fills the translated template with the inviter's name, the link and the room number. A value
// that can't be read becomes an empty string, so the placeholder disappears from the text and the
// rest of the template stays.
QString InviteUI::mailBody() const {
    IConfDataContainer* c = AttendeeServices::container();
    RoomUserInfo me;
    const QString inviter = AttendeeServices::localUser(me) ? AttendeeServices::fromWide(me.DisplayName) : QString();
    RoomInfo* room = c ? c->GetCurrentRoomInfo() : nullptr;
    const QString number = room ? QString::number(room->LoginRoomNo) : QString();
    const QString url = room ? AttendeeServices::fromWide(room->AttendUrl) : QString();
    // The template's line breaks come pre-encoded; they are made plain line
    // breaks here so that the whole body is encoded once, values included.
    QString body = AttendeeServices::text(
        "VL10103", QStringLiteral("你好。%0A[InviteName]邀请你参加正在进行中的会议。%0A请在PC,Mac,iOS和Android上，"
                                  "通过以下链接加入会议：[MeetingURL]%0A或通过以下会议室号加入：[MeetingNum]%0A"));
    // The match ignores case, so a translation that writes %0a gets its line breaks too.
    body.replace(QStringLiteral("%0A"), QStringLiteral("\n"), Qt::CaseInsensitive);
    // One pass, so that a value holding another placeholder stays as it is.
    QString out;
    out.reserve(body.size() + inviter.size() + url.size());
    // Each of the three placeholders is exactly 12 characters long, brackets included, hence the
    // same step of 12. With the name Ann, "[InviteName]: hi" adds "Ann", moves i from 0 to 12 and
    // then copies ": hi" one character at a time. A new placeholder of another length needs its
    // own step.
    int i = 0;
    while (i < body.size()) {
        if (body.midRef(i).startsWith(QLatin1String("[InviteName]"))) {
            out += inviter;
            i += 12;
        } else if (body.midRef(i).startsWith(QLatin1String("[MeetingURL]"))) {
            out += url;
            i += 12;
        } else if (body.midRef(i).startsWith(QLatin1String("[MeetingNum]"))) {
            out += number;
            i += 12;
        } else {
            // Other text is copied as it is, including a bracket that doesn't begin one of the
            // known placeholders.
            out += body.at(i++);
        }
    }
    return out;
}

QUrl InviteUI::defaultMailUrl() const { return EmailService::mailtoUrl(mailSubject(), mailBody()); }

QUrl InviteUI::webMailUrl() const {
    return EmailService::webMailUrl(EmailService::webMailHost(), mailSubject(), mailBody());
}

QString InviteUI::meetingInfoText() const {
    IConfDataContainer* c = AttendeeServices::container();
    IUserManager* users = c ? c->GetUserManager() : nullptr;
    RoomUserInfo host;
    // The host's id comes from the user manager and is then looked up there; if that lookup
    // doesn't return 1, the line keeps its label with nothing after it.
    const QString hostName = users && users->GetUser(users->GetHostUserID(), host) == 1
                                 ? AttendeeServices::fromWide(host.DisplayName)
                                 : QString();
    RoomInfo* room = c ? c->GetCurrentRoomInfo() : nullptr;
    // The eight values go into a single arg() call, which replaces all markers in one pass. With
    // chained calls, a room name containing "%3" would be taken for a marker and filled with a
    // later value.
    return QStringLiteral("%1%2\r\n%3%4\r\n%5%6\r\n%7%8\r\n")
        .arg(AttendeeServices::text("VL10081", QStringLiteral("会议主题:")),
             room ? AttendeeServices::fromWide(room->Name) : QString(),
             AttendeeServices::text("VL10077", QStringLiteral("会议室号:")),
             room ? QString::number(room->LoginRoomNo) : QString(),
             AttendeeServices::text("VL10061", QStringLiteral("主席:")), hostName,
             AttendeeServices::text("VL10101", QStringLiteral("会议链接:")),
             room ? AttendeeServices::fromWide(room->AttendUrl) : QString());
}

void InviteUI::onDefaultEmailBtnClicked() {
    QDesktopServices::openUrl(defaultMailUrl());
    close();
}

void InviteUI::onGMailBtnClicked() {
    QDesktopServices::openUrl(webMailUrl());
    close();
}

// Invites the entered addresses and closes the panel. Text still being typed is committed first,
// so a user who presses the button right after the last character doesn't lose that address.
void InviteUI::onSendBtnClicked() {
    if (!d->meetingee->text().isEmpty()) {
        d->meetingee->commitInput();
        // If something is left after the commit, the user is asked for a valid address. The panel
        // stays open with the input untouched, and no invitation goes out for the addresses
        // already accepted.
        if (!d->meetingee->isEmpty()) {
            VLToast::getInstance()->showToastOnWidget(
                this, AttendeeServices::text("VL00056", QStringLiteral("请输入有效的电子邮件地址")), kToastMs);
            return;
        }
    }
    // The list is copied before the editor is changed, so the calls below work on their own copy.
    const QStringList addresses = d->meetingee->addresses();
    d->meetingee->editor()->clearText();
    if (!addresses.isEmpty()) {
        // The service mails the invitations; the room's start goes in the
        // user's own zone.
        IConfDataContainer* c = AttendeeServices::container();
        const RoomInfo* room = c ? c->GetCurrentRoomInfo() : nullptr;
        // Without a current room no invitation is sent, but the steps after this block still run.
        if (room != nullptr) {
            // The container is handed over at each send, because the one AttendeeServices returns
            // can change while the panel lives.
            d->inviter->setContainer(c);
            // Only the low 32 bits of StartTime are used, read as unsigned seconds since 1970 in
            // UTC: 86400 becomes 2 January 1970, 00:00 UTC. The time stays in UTC here, and the
            // user's zone travels beside it as a code.
            const QDateTime start =
                QDateTime::fromSecsSinceEpoch(static_cast<quint32>(room->StartTime & 0xFFFFFFFFu), Qt::UTC);
            d->inviter->inviteUsers(room->RoomID, addresses, {}, start, currentTimeZoneCode());
        }
    }
    // Reached for an empty address list as well. The addresses are cleared last, after saving,
    // reloading and closing.
    d->meetingee->saveInvitees();
    d->meetingee->reloadInvitees();
    close();
    d->meetingee->editor()->clearAddresses();
}

void InviteUI::onCopyURLBtnClicked() {
    RoomInfo* room = InviteUIPrivate::room();
    // With no room the clipboard receives an empty string, which replaces what it held.
    QGuiApplication::clipboard()->setText(room ? AttendeeServices::fromWide(room->AttendUrl) : QString(),
                                          QClipboard::Clipboard);
    VLToast::getInstance()->showToastOnWidget(this, AttendeeServices::text("VL10499", QStringLiteral("链接已拷贝")),
                                              kToastMs);
}

void InviteUI::onCopyInfoBtnCliecked() {
    QGuiApplication::clipboard()->setText(meetingInfoText(), QClipboard::Clipboard);
    VLToast::getInstance()->showToastOnWidget(this, AttendeeServices::text("VL10083", QStringLiteral("会议信息已拷贝")),
                                              kToastMs);
}

// Keeps the send button in step with the entry field's text after each key release. It only
// watches: the event goes on to the base class, and its answer decides whether the event is
// consumed.
bool InviteUI::eventFilter(QObject* watched, QEvent* event) {
    if (watched == d->meetingee && event->type() == QEvent::KeyRelease) {
        const bool empty = d->meetingee->text().isEmpty();
        // Both conditions compare the button's present state first, so setEnabled is called only
        // for a real change.
        if (!d->send->isEnabled() && !empty) d->send->setEnabled(true);
        if (d->send->isEnabled() && empty) d->send->setEnabled(false);
    }
    return MeetingSubUI::eventFilter(watched, event);
}
