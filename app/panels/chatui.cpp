/*
 * Runs the chat panel: a message display, a receiver list, font and emoticon buttons, and an input
 * with a send button. Conference signals keep the list current, and choosing a row sets the
 * destination fields that sendChat() reads. On sending, the input's HTML becomes text with
 * emoticon tokens, is checked against the size limit and the room's permissions, and is then
 * written and displayed piece by piece. The constructor builds the form; init() must follow to
 * connect the signals and fill the list, after setDataContainer() if a container of its own is
 * wanted.
 */
#include "panels/chatui.h"

#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QDesktopWidget>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <vector>

#include "conference/confmsgwriter.h"
#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "database/emotiontable.h"
#include "panels/cchatemotion.h"
#include "panels/chatcompose.h"
#include "panels/vlemotiongrid.h"
#include "shell/coreservices.h"
#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"
#include "shell/logcategories.h"
#include "shell/meetingcontroller.h"
#include "shell/meetingside.h"
#include "tools/cchatdisplayer.h"
#include "widgets/vllabel.h"
#include "widgets/vltitlebar.h"
#include "widgets/vltoast.h"

namespace {

QString text(const char* key, const char* defaultText) {
    return CVLLanguageManager::getInstance()->text(QLatin1String(key), QString::fromUtf8(defaultText));
}

// The user id a receiver key reads as (0 when it is no number).
int keyUserId(const QString& key) {
    const int blank = key.indexOf(u' ');
    return key.left(blank < 0 ? key.size() : blank).toInt();
}

// Row keys come in three forms: "0 " for everyone, "57 " for participant 57, and "9 57" for live
// user 57 behind virtual id 9. Only the last has something after the blank.
bool isLiveKey(const QString& key) {
    const int blank = key.indexOf(u' ');
    return blank >= 0 && blank + 1 < key.size();
}

}  // namespace

// Holds the panel's widgets and state. The popup is a member and not a child widget, so it goes
// when this object is deleted.
class ChatUIPrivate {
public:
    explicit ChatUIPrivate(ChatUI* owner) : owner(owner) { emotion.loadEmotions(); }
    ~ChatUIPrivate() {
        // The lambdas capture this object, but their context is the panel, which is still a live
        // QObject while this is being deleted. Without disconnecting, a manager signal could still
        // reach freed memory.
        for (const QMetaObject::Connection& c : connections) QObject::disconnect(c);
    }

    void buildForm();
    // Looked up at each use, so a container set later takes effect; the result can be null.
    IConfDataContainer* container() const { return dataContainer ? dataContainer : CoreServices::dataContainer(); }
    IUserManager* users() const {
        IConfDataContainer* c = container();
        return c ? c->GetUserManager() : nullptr;
    }
    void connectSignals(MeetingController* manager);
    void fillReceivers();
    bool isReceiverListed(DWORD userId) const;
    int firstLiveIndex() const;
    void addReceiver(const RoomUserInfo& user, bool sorted);
    void addLiveReceiver(DWORD virtualUserId, DWORD userId, const QString& name);
    void removeReceiver(const RoomUserInfo& user);
    void selectReceiver(int index);
    void chooseFont();
    void toggleEmotionPopup();
    void insertEmotion(int id, const QString& groupname);
    void sendChat();
    QPoint placeAbove(QWidget* button, QSize size, int shiftWhenRight) const;

    ChatUI* owner;
    QFont chatFont;
    CChatEmotion emotion;
    // The input's last caret, where the next emoticon goes.
    QTextCursor inputCursor;
    // 0 addresses everyone and -1 nobody. For a live receiver it holds the virtual id, and the
    // user's own id is in dstLiveUserId.
    int dstUserId = 0;
    // Not 0 only while a live receiver is chosen; this decides which writer call sendChat() makes.
    int dstLiveUserId = 0;
    QString dstLiveUserName;
    std::vector<QMetaObject::Connection> connections;
    IConfDataContainer* dataContainer = nullptr;
    // When set, runs in place of the font dialog's exec(); it returns whether a font was accepted
    // and puts it in the reference.
    std::function<bool(QWidget*, QFont&)> fontRunner;

    // The form.
    QWidget* widget = nullptr;
    VlTitleBar* titleWidget = nullptr;
    CChatDisplayer* recvText = nullptr;
    QWidget* toolWidget = nullptr;
    QComboBox* comboBox = nullptr;
    QPushButton* fontBtn = nullptr;
    QPushButton* emotionBtn = nullptr;
    QTextEdit* sendText = nullptr;
    QPushButton* sendBtn = nullptr;
};

// Creates the widgets only; texts and signals come later. The display is the one row without a
// fixed height, so of 478 pixels it gets 478 - 40 - 35 - 80 - 30 = 293.
void ChatUIPrivate::buildForm() {
    if (owner->objectName().isEmpty()) owner->setObjectName(QStringLiteral("ChatUI"));
    owner->resize(300, 480);
    owner->setAutoFillBackground(false);
    owner->setStyleSheet(QString());
    widget = new QWidget(owner);
    widget->setObjectName(QStringLiteral("widget"));
    // Leaves a border of one pixel around the content in the 300 x 480 panel.
    widget->setGeometry(1, 1, 298, 478);
    auto* vertical = new QVBoxLayout(widget);
    vertical->setObjectName(QStringLiteral("verticalLayout"));
    vertical->setSpacing(0);
    vertical->setContentsMargins(0, 0, 0, 0);
    titleWidget = new VlTitleBar(widget);
    titleWidget->setObjectName(QStringLiteral("titleWidget"));
    titleWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    titleWidget->setFixedHeight(40);
    vertical->addWidget(titleWidget);
    recvText = new CChatDisplayer(widget);
    recvText->setObjectName(QStringLiteral("ChatUI_recvText"));
    recvText->setReadOnly(true);
    recvText->setContextMenuPolicy(Qt::NoContextMenu);
    vertical->addWidget(recvText);
    toolWidget = new QWidget(widget);
    toolWidget->setObjectName(QStringLiteral("ChatUI_toolWidget"));
    toolWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    toolWidget->setFixedHeight(35);
    auto* horizontal = new QHBoxLayout(toolWidget);
    horizontal->setObjectName(QStringLiteral("horizontalLayout"));
    horizontal->setSpacing(0);
    horizontal->setContentsMargins(0, 0, 0, 0);
    comboBox = new QComboBox(toolWidget);
    comboBox->setObjectName(QStringLiteral("ChatUI_comboBox"));
    comboBox->setFixedHeight(30);
    horizontal->addWidget(comboBox);
    fontBtn = new QPushButton(toolWidget);
    fontBtn->setObjectName(QStringLiteral("ChatUI_fontBtn"));
    fontBtn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    fontBtn->setFixedSize(30, 30);
    horizontal->addWidget(fontBtn);
    emotionBtn = new QPushButton(toolWidget);
    emotionBtn->setObjectName(QStringLiteral("ChatUI_emotionBtn"));
    emotionBtn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    emotionBtn->setFixedSize(30, 30);
    horizontal->addWidget(emotionBtn);
    vertical->addWidget(toolWidget);
    sendText = new QTextEdit(widget);
    sendText->setObjectName(QStringLiteral("ChatUI_sendText"));
    sendText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    sendText->setFixedHeight(80);
    sendText->setContextMenuPolicy(Qt::NoContextMenu);
    vertical->addWidget(sendText);
    sendBtn = new QPushButton(widget);
    sendBtn->setObjectName(QStringLiteral("ChatUI_sendBtn"));
    sendBtn->setFixedHeight(30);
    sendBtn->setProperty("type", QStringLiteral("right"));
    vertical->addWidget(sendBtn);
}

// To be called once: a second call would double the connections, and one click on the emoticon
// button would then show the popup and hide it again. Only the manager's connections are stored,
// as the manager is not owned by the panel.
void ChatUIPrivate::connectSignals(MeetingController* manager) {
    QObject::connect(fontBtn, &QPushButton::clicked, owner, [this] { chooseFont(); });
    QObject::connect(emotionBtn, &QPushButton::clicked, owner, [this] { toggleEmotionPopup(); });
    QObject::connect(&emotion, &CChatEmotion::selected, owner,
                     [this](int id, const QString& group) { insertEmotion(id, group); });
    // Remembers the caret as it moves, so insertEmotion() can put a picture there after the focus
    // went to the popup.
    QObject::connect(sendText, &QTextEdit::cursorPositionChanged, owner,
                     [this] { inputCursor = sendText->textCursor(); });
    if (manager) {
        // The signal passes a reference, so the lambda has to run within the emit, while the user
        // record is still there.
        connections.push_back(QObject::connect(
            manager, &MeetingController::userEnter, owner,
            [this](RoomUserInfo& user) {
                // Users with TerminalType 8 are not added when they enter.
                if (user.TerminalType != 8) addReceiver(user, true);
            },
            Qt::DirectConnection));
        connections.push_back(QObject::connect(
            manager, &MeetingController::userLeave, owner, [this](RoomUserInfo user) { removeReceiver(user); },
            Qt::DirectConnection));
        connections.push_back(
            QObject::connect(manager, &MeetingController::chatMsg, recvText, &CChatDisplayer::recvMessage));
        connections.push_back(QObject::connect(
            manager, &MeetingController::liveUser, owner,
            [this](DWORD virtualId, DWORD userId, QString name) { addLiveReceiver(virtualId, userId, name); },
            Qt::DirectConnection));
    }
    // Changes of the current row set the destination here. The methods that add or remove rows
    // block this signal and look after the destination themselves.
    QObject::connect(comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), owner,
                     [this](int index) { selectReceiver(index); });
    QObject::connect(recvText, &CChatDisplayer::clickUserName, owner, [this](const QString& target) {
        // The clicked target must equal a whole row key, trailing blank included; a user no longer
        // listed is ignored.
        const int index = comboBox->findData(target, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index < 0) return;
        // Called directly because setCurrentIndex() emits nothing when the row is already the
        // current one.
        selectReceiver(index);
        comboBox->setCurrentIndex(index);
    });
    QObject::connect(sendBtn, &QPushButton::clicked, owner, [this] { sendChat(); });
}

// Adds the users already present when the panel starts. Without a user manager the list keeps just
// its first row. The local user is in the fetched list, but addReceiver() leaves it out.
void ChatUIPrivate::fillReceivers() {
    IUserManager* u = users();
    if (!u) return;
    std::vector<RoomUserInfo> list;
    u->GetUserList(list, kUserListWithLocal);
    for (const RoomUserInfo& user : list) addReceiver(user, false);
}

bool ChatUIPrivate::isReceiverListed(DWORD userId) const {
    for (int i = 0; i < comboBox->count(); ++i) {
        const QString key = comboBox->itemData(i, Qt::UserRole).toString();
        // Live rows are skipped because their first number is a virtual id, which must not be
        // mistaken for a participant's id.
        if (!isLiveKey(key) && keyUserId(key) == static_cast<int>(userId)) return true;
    }
    return false;
}

int ChatUIPrivate::firstLiveIndex() const {
    // Row 0 is everyone, so the search starts behind it. With no live rows the result is count(),
    // the place to append.
    int i = 1;
    while (i < comboBox->count() && !isLiveKey(comboBox->itemData(i, Qt::UserRole).toString())) ++i;
    return i;
}

// Keeps the list in three blocks: everyone, participants, live users. Offline users, those in
// GroupState 2, the local user, id 0 and users already listed are left out, so a repeated enter
// signal adds no second row.
void ChatUIPrivate::addReceiver(const RoomUserInfo& user, bool sorted) {
    IUserManager* u = users();
    if (user.Offline == 1 || user.GroupState == 2) return;
    if (u && user.UserID == u->GetLocalUserID()) return;
    if (user.UserID == 0 || isReceiverListed(user.UserID)) return;
    // The first filling takes the core's sorted list in its order; later
    // entries go to their sorted place among the participants.
    int i = firstLiveIndex();
    if (sorted && u) {
        // Walks the participant block to the first user that sorts behind the new one: with rows
        // everyone, A, C, a new B goes to index 2. A listed user the manager cannot find is
        // stepped over, and a live row ends the search.
        i = 1;
        while (i < comboBox->count()) {
            const QString key = comboBox->itemData(i, Qt::UserRole).toString();
            if (key.indexOf(u' ') < 0 || isLiveKey(key)) break;
            RoomUserInfo other;
            if (u->GetUser(static_cast<DWORD>(keyUserId(key)), other) && u->CompareUser(user, other) < 0) break;
            ++i;
        }
    }
    // An insertion above the chosen row shifts its index; blocking keeps that from being handled
    // as a new choice.
    const QSignalBlocker block(comboBox);
    // The blank after the id is part of the key: selectReceiver() reads a key without one as
    // everyone.
    comboBox->insertItem(i, GuiCommon::wstringToQString(user.DisplayName), QStringLiteral("%1 ").arg(user.UserID));
}

void ChatUIPrivate::addLiveReceiver(DWORD virtualUserId, DWORD userId, const QString& name) {
    // Both ids form the key, so the same user behind another virtual id gets a row of its own.
    const QString key = QStringLiteral("%1 %2").arg(virtualUserId).arg(userId);
    if (comboBox->findData(key, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0) return;
    // Live rows are sorted by name behind the participants; an equal name goes after those already
    // there.
    int i = firstLiveIndex();
    while (i < comboBox->count() && !(name < comboBox->itemText(i))) ++i;
    const QSignalBlocker block(comboBox);
    comboBox->insertItem(i, name, key);
}

// Removes a participant's row only; live rows stay. The search starts at 1, so the row for
// everyone cannot be removed.
void ChatUIPrivate::removeReceiver(const RoomUserInfo& user) {
    int index = -1;
    for (int i = 1; i < comboBox->count(); ++i) {
        const QString key = comboBox->itemData(i, Qt::UserRole).toString();
        if (!isLiveKey(key) && keyUserId(key) == static_cast<int>(user.UserID)) {
            index = i;
            break;
        }
    }
    if (index < 0) return;
    // Must be read before the removal, which can change the current index.
    const bool chosen = index == comboBox->currentIndex();
    const QSignalBlocker block(comboBox);
    comboBox->removeItem(index);
    if (!chosen) return;
    // The chosen receiver left: nobody is chosen until the user picks again,
    // so a private message never goes to everyone unasked.
    comboBox->setCurrentIndex(-1);
    // With signals blocked selectReceiver() does not run, so the fields are set by hand; -1 makes
    // sendChat() refuse.
    dstUserId = -1;
    dstLiveUserId = 0;
    dstLiveUserName.clear();
}

// Splits the row's key into the destination: "57 " gives user 57, while "9 57" gives virtual id 9,
// live user 57 and the row's text as the name. The fields are reset first, so nothing of an
// earlier live choice remains.
void ChatUIPrivate::selectReceiver(int index) {
    dstUserId = 0;
    dstLiveUserId = 0;
    dstLiveUserName.clear();
    if (index < 0) {
        dstUserId = -1;
        return;
    }
    const QString key = comboBox->itemData(index, Qt::UserRole).toString();
    const int blank = key.indexOf(u' ');
    if (blank < 0) return;
    dstUserId = key.left(blank).toInt();
    if (blank + 1 < key.size()) {
        dstLiveUserId = key.mid(blank + 1).toInt();
        dstLiveUserName = comboBox->itemText(index);
    }
}

// Gives the global position at which a window of this size ends just above the button. The
// button's position is relative to the tool row, so the row's own y is added.
QPoint ChatUIPrivate::placeAbove(QWidget* button, QSize size, int shiftWhenRight) const {
    QPoint p = owner->mapToGlobal(button->pos());
    p.setY(p.y() - size.height() + toolWidget->pos().y());
    // Past the right edge the window opens to the left: with the button at 1800, a width of 344
    // and a desktop of 1920, x becomes 1800 - 344 + 30 = 1486, and the right edges of window and
    // button meet at 1830.
    if (p.x() + size.width() > QApplication::desktop()->width()) p.setX(p.x() - size.width() + shiftWhenRight);
    return p;
}

void ChatUIPrivate::chooseFont() {
    QFontDialog dialog;
    dialog.setCurrentFont(sendText->font());
    dialog.setObjectName(QStringLiteral("chat_fontdlg"));
    dialog.setWindowTitle(text("VL10481", "选择字体"));
    dialog.setWindowFlags(Qt::WindowStaysOnTopHint);
    dialog.move(placeAbove(fontBtn, dialog.size(), fontBtn->width() / 2));
    QFont chosen;
    bool accepted = false;
    if (fontRunner) {
        accepted = fontRunner(&dialog, chosen);
    } else {
        accepted = dialog.exec() == QDialog::Accepted;
        chosen = dialog.selectedFont();
    }
    // Cancelling leaves both the font used for sending and the input as they were.
    if (!accepted) return;
    chatFont = chosen;
    sendText->setFont(chatFont);
}

void ChatUIPrivate::toggleEmotionPopup() {
    if (emotion.isVisible()) {
        emotion.hide();
        return;
    }
    // Moved before it is shown, so it does not appear in another place first.
    emotion.move(placeAbove(emotionBtn, emotion.size(), emotionBtn->width()));
    emotion.show();
    // The popup is a window of its own: it gets the focus it hides on losing
    // only once it is the active window.
    emotion.activateWindow();
    emotion.setFocus();
}

void ChatUIPrivate::insertEmotion(int id, const QString& groupname) {
    EmotionInfo info;
    // An id that is not in the table, such as -1 from an empty cell, inserts nothing.
    if (!EmotionTable::getInstance()->findEmotion(groupname, id, info, false)) return;
    sendText->setTextCursor(inputCursor);
    // htmlToMessage() later finds the picture by its src path and the grid turns that path into a
    // token, so the path must be one the grid knows.
    sendText->insertHtml(QStringLiteral("<img src=\"%1\" />").arg(info.qrc_path));
    inputCursor = sendText->textCursor();
}

void ChatUIPrivate::sendChat() {
    // A message of one picture passes, because Qt puts an object replacement character in the
    // plain text for it.
    if (sendText->toPlainText().isEmpty()) return;
    VLEmotionGrid* grid = emotion.emotionGrid();
    const QString message = ChatCompose::htmlToMessage(
        sendText->toHtml(), [grid](const QString& path) { return grid->imageToToken(path); });
    // Measured after conversion, so tokens and references count as they will be sent. The input is
    // kept, and the user can shorten the text.
    if (!ChatCompose::fitsLimit(message)) {
        VLToast::getInstance()->showToastOnWidget(owner, text("VL10403", "聊天消息最多只能输入5000个字节。"), 1500);
        return;
    }
    IConfDataContainer* c = container();
    RoomInfo* room = c ? c->GetCurrentRoomInfo() : nullptr;
    // Everyone needs EnablePubChat and any single receiver needs EnableP2PChat; with no room or no
    // chosen receiver nothing is sent. Passing this test also means c is not null, which the code
    // below relies on.
    const bool refused = dstUserId == -1 || !room || (dstUserId == 0 && room->EnablePubChat == 0) ||
                         (dstUserId != 0 && room->EnableP2PChat == 0);
    if (refused) {
        const QString refusal = text("VL10377", "禁止向该用户发送消息！");
        qCDebug(lcMeeting) << "ChatUIPrivate::sendChat" << refusal;
        VLToast::getInstance()->showToastOnWidget(owner, refusal, 1500);
        return;
    }
    IUserManager* u = users();
    IConfMsgWriter* writer = c->GetMsgWriter();
    const DWORD self = u ? u->GetLocalUserID() : 0;
    const QColor color = sendText->textColor();
    // Each piece is sent and displayed as a message of its own, in order, with the same font and
    // colour.
    for (const QString& piece : ChatCompose::split(message)) {
        const LOGFONTW font = GuiCommon::chatLogFont(chatFont);
        const int pointSize = chatFont.pointSize();
        // Inside the loop this local hides the text() helper.
        const std::u16string text = GuiCommon::qstringToWString(piece);
        if (writer) {
            if (dstLiveUserId != 0)
                writer->WriteLiveUserChatMsg(self, static_cast<DWORD>(dstUserId), static_cast<DWORD>(dstLiveUserId),
                                             ChatCompose::toColorRef(color), text.c_str(), font, pointSize);
            else
                writer->WriteChatMsg(self, static_cast<DWORD>(dstUserId), ChatCompose::toColorRef(color), text.c_str(),
                                     font, pointSize);
        }
        // Puts the sender's own copy in the display, with the destination it went to.
        recvText->recvMessage(static_cast<int>(self), dstUserId, color, piece, 0, QString(), dstLiveUserId,
                              dstLiveUserName, chatFont);
    }
    // Reached only after sending; the refusals above return earlier and keep what was typed.
    sendText->clear();
    sendText->setFocus();
}

// The form is built first, since everything after it uses its widgets. The language texts also
// need row 0 of the receiver list to exist.
ChatUI::ChatUI(QWidget* parent) : MeetingSubUI(parent), d(new ChatUIPrivate(this)) {
    d->buildForm();
    d->titleWidget->excludeSiblingButtons();
    d->titleWidget->setMoveWidget(this);
    d->titleWidget->clearHandlers();
    d->titleWidget->setVisibleItems(VlTitleBar::Logo | VlTitleBar::Title | VlTitleBar::Exit);
    d->titleWidget->setExitHandler([this] { return close(); });
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // The permanent first row stands for everyone. Other methods rely on it being at index 0, and
    // its text comes from onLanguageChanged().
    d->comboBox->addItem(QString(), QStringLiteral("0 "));
    // Gives an emoticon a valid place even if the caret has not moved yet.
    d->inputCursor = d->sendText->textCursor();
    // Once a receiver is picked the list gives up the keyboard, so later keys do not change the
    // choice.
    connect(d->comboBox, QOverload<int>::of(&QComboBox::activated), d->comboBox, &QWidget::clearFocus);
    onLanguageChanged();
    CVLLanguageManager::getInstance()->addListener(this);
}

ChatUI::~ChatUI() {
    // Unregistered before d is deleted, because onLanguageChanged() uses the widgets through d.
    CVLLanguageManager::getInstance()->removeListener(this);
    delete d;
}

// Call it once, after construction. A null manager means the one MeetingSide provides. Signals are
// connected before the list is filled; a user who arrives both ways is listed once, as
// addReceiver() checks for duplicates.
void ChatUI::init(MeetingController* manager) {
    d->connectSignals(manager ? manager : MeetingSide::meetingManager());
    d->fillReceivers();
    d->sendText->installEventFilter(this);
    VLEmotionGrid* grid = d->emotion.emotionGrid();
    // The display turns tokens back into pictures with the same grid that made them in sendChat().
    d->recvText->setEmotionHandler([grid](QString text) { return grid->tokensToHtml(text); });
}

void ChatUI::onLanguageChanged() {
    d->titleWidget->titleLabel()->setText(text("VL10402", "聊天"));
    // Only the first row is translated, as the others show names; its key stays "0 ".
    d->comboBox->setItemText(0, text("VL10244", "所有人"));
    d->sendBtn->setText(text("VL10168", "发送"));
    d->emotionBtn->setToolTip(text("VL10417", "表情"));
    d->fontBtn->setToolTip(text("VL10194", "字体"));
}

void ChatUI::setDataContainer(IConfDataContainer* container) {
    // The display gets the same container, so both work from one set of users. Null makes the
    // panel fall back to the shared one.
    d->dataContainer = container;
    d->recvText->setDataContainer(container);
}

bool ChatUI::eventFilter(QObject* watched, QEvent* event) {
    if (watched == d->sendText) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Return and Enter go through the send button, so a disabled button also stops them.
            // Consuming the key keeps a line break out of the input; modifiers are not looked at,
            // so Shift+Return sends too.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                d->sendBtn->click();
                return true;
            }
            d->recvText->enableSelectAll();
        } else if (event->type() == QEvent::FocusIn) {
            d->recvText->enableSelectAll();
        }
    }
    return MeetingSubUI::eventFilter(watched, event);
}

void ChatUI::showEvent(QShowEvent* event) {
    // Opened to write in: typing goes to the message, and Return sends it
    // rather than pressing whatever button held the focus.
    d->sendText->setFocus(Qt::OtherFocusReason);
    MeetingSubUI::showEvent(event);
}

void ChatUI::hideEvent(QHideEvent* event) {
    // The emoticon popup is a window of its own: it goes with the panel
    // whichever way the panel is closed or hidden.
    d->emotion.hide();
    MeetingSubUI::hideEvent(event);
}

CChatDisplayer* ChatUI::display() const { return d->recvText; }
QTextEdit* ChatUI::input() const { return d->sendText; }
QComboBox* ChatUI::receivers() const { return d->comboBox; }
QPushButton* ChatUI::sendButton() const { return d->sendBtn; }
QPushButton* ChatUI::fontButton() const { return d->fontBtn; }
QPushButton* ChatUI::emotionButton() const { return d->emotionBtn; }
VlTitleBar* ChatUI::titleBar() const { return d->titleWidget; }
// Points to a member of the private object: valid as long as the panel lives, and not to be
// deleted by the caller.
CChatEmotion* ChatUI::emotionPopup() const { return &d->emotion; }
QWidget* ChatUI::toolWidget() const { return d->toolWidget; }
int ChatUI::dstUserId() const { return d->dstUserId; }
int ChatUI::dstLiveUserId() const { return d->dstLiveUserId; }
QString ChatUI::dstLiveUserName() const { return d->dstLiveUserName; }
QFont ChatUI::chatFont() const { return d->chatFont; }
// Changes the font used for sending only; unlike chooseFont() it leaves the input's own font as it
// is.
void ChatUI::setChatFont(const QFont& font) { d->chatFont = font; }
// An empty runner brings back the dialog's own exec().
void ChatUI::setFontDialogRunner(std::function<bool(QWidget*, QFont&)> runner) { d->fontRunner = std::move(runner); }
