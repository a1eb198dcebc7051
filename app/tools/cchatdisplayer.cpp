/*
 * Turns each incoming chat message into a ChatRecord, renders it to HTML and appends it to the
 * document, with side paths to the log file and the device. recvMessage drives that path, and
 * onScroll later searches the stored records to tell which message stands at the top of the view.
 * msgSettingChange chooses the log file that writeLog appends to. onLanguageChanged rebuilds the
 * document through rerender, which also gives the records new positions. The private object holds
 * the state these steps share, so it is deleted only after the view has left the language
 * listeners.
 */
#include "tools/cchatdisplayer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QThread>
#include <algorithm>

#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "config/iconfconfig.h"
#include "devices/meetingstator.h"
#include "devices/r7bizservice.h"
#include "shell/appservices.h"
#include "shell/coreservices.h"
#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"
#include "shell/logcategories.h"
#include "shell/systeminfoabout.h"
#include "shell/uithread.h"
#include "shell/vlsignaler.h"
#include "tools/chathtml.h"

// State and rendering steps of one view. The view creates and deletes this object, so owner stays
// valid for its whole life.
class CChatDisplayerPrivate {
public:
    explicit CChatDisplayerPrivate(CChatDisplayer* owner) : owner(owner) {}
    ~CChatDisplayerPrivate() { chatFile.close(); }

    // The container is looked up on each call, so one set later through setDataContainer takes
    // effect at once for names and settings.
    IConfDataContainer* container() const { return dataContainer ? dataContainer : CoreServices::dataContainer(); }
    IUserManager* users() const {
        IConfDataContainer* c = container();
        return c ? c->GetUserManager() : nullptr;
    }
    QString displayName(int userId) const;
    bool isLocal(int userId) const;
    static QString userLink(const QString& target, const QString& name);
    QString sideText(int userId, long liveId, const QString& liveName, bool receiver) const;
    QString buildHtml(const ChatRecord& r) const;
    QString bodyHtml(const QString& msg) const;
    void placeRecord(ChatRecord& r, const QTextBlock& block);
    void writeLog(const QString& html);
    void autoScroll();
    void initContextMenu();
    void retranslate();
    void rerender();

    CChatDisplayer* owner;
    quint32 messageCount = 0;
    std::function<QString(QString)> emotionHandler;
    std::vector<ChatRecord> records;
    // Refreshed by msgSettingChange; recvMessage calls writeLog only while it is true.
    bool saveChatMsg = false;
    QFile chatFile;
    QMenu* contextMenu = nullptr;
    QAction* copyAction = nullptr;
    QAction* selectAllAction = nullptr;
    // Not owned; null selects the application's container.
    IConfDataContainer* dataContainer = nullptr;
    std::function<QDateTime()> clock;
    std::function<void(QMenu*, QPoint)> menuRunner;
    // The language value the records' html was last built for; onLanguageChanged compares against
    // it to avoid needless rendering.
    int renderedLanguage = 0;
    // messageIndex of the message last reported to the device. Indexes start at 0, so -1 matches
    // none and the first report goes out.
    int lastMirroredTop = -1;
};

// Empty when there is no user manager, when the user is unknown, or when the returned record
// carries a different id.
QString CChatDisplayerPrivate::displayName(int userId) const {
    IUserManager* u = users();
    RoomUserInfo info;
    if (!u || !u->GetUser(static_cast<DWORD>(userId), info)) return QString();
    if (static_cast<int>(info.UserID) != userId) return QString();
    return GuiCommon::wstringToQString(info.DisplayName);
}

bool CChatDisplayerPrivate::isLocal(int userId) const {
    IUserManager* u = users();
    return u && static_cast<int>(u->GetLocalUserID()) == userId;
}

// The target goes into the attribute unescaped, so callers build it from numbers only. The name
// comes from users and is therefore flattened to one line and escaped.
QString CChatDisplayerPrivate::userLink(const QString& target, const QString& name) {
    return QStringLiteral("<font color='Lime'><a href='%1'>%2</a></font>")
        .arg(target, ChatHtml::escape(ChatHtml::oneLine(name)));
}

// The order of the cases matters: a live name wins over everything, then receiver 0 means
// everyone, then the local user becomes a plain "you" without a link, and whoever is left gets a
// link. Targets hold the user id, a space and the live id if there is one: user 12 with live id
// 345 gives "12 345", user 12 alone gives "12 ".
QString CChatDisplayerPrivate::sideText(int userId, long liveId, const QString& liveName, bool receiver) const {
    if (!liveName.isEmpty()) return userLink(QStringLiteral("%1 %2").arg(userId).arg(liveId), liveName);
    if (receiver && userId == 0)
        return userLink(QStringLiteral("0 "), CVLLanguageManager::getInstance()->text(QStringLiteral("VL10244"),
                                                                                      QString::fromUtf8("所有人")));
    if (isLocal(userId))
        return ChatHtml::escape(
            CVLLanguageManager::getInstance()->text(QStringLiteral("VL10102"), QString::fromUtf8("你")));
    return userLink(QStringLiteral("%1 ").arg(userId), displayName(userId));
}

// The handler receives text that is already escaped, and its result goes into the page as it is.
// It must therefore return valid HTML and must not undo the escaping.
QString CChatDisplayerPrivate::bodyHtml(const QString& msg) const {
    const QString safe = ChatHtml::safeBodyText(msg);
    return emotionHandler ? emotionHandler(safe) : safe;
}

// Builds the header line and the body line from the record alone, without changing it, so
// recvMessage and rerender share it. Names and labels are looked up at the time of the call, so a
// later rendering can show a participant's current name.
QString CChatDisplayerPrivate::buildHtml(const ChatRecord& r) const {
    CVLLanguageManager* lang = CVLLanguageManager::getInstance();
    const int language = lang->currentLanguage();
    QString html =
        QStringLiteral("<span style=\"color:#ff0000; font-family:Arial;font-size:11px;text-decoration:;\"> ");
    // Sender 0 marks a system message, which gets a label in place of the two names.
    if (r.srcUserId != 0) {
        const QString src = sideText(r.srcUserId, r.srcLiveUserId, r.srcLiveUserName, false);
        const QString dst = sideText(r.dstUserId, r.dstLiveUserId, r.dstLiveUserName, true);
        if (language == 1)
            html += QStringLiteral("%1 said to %2 ").arg(src, dst);
        else if (language == 2)
            html += QString::fromUtf8("%1 对 %2 说 ").arg(src, dst);
    } else {
        html += ChatHtml::escape(lang->text(QStringLiteral("VL10383"), QString::fromUtf8("系统消息")));
    }
    const QLocale locale(language == 2 ? QLocale::Chinese : QLocale::English, QLocale::AnyCountry);
    SystemInfoAbout* about = SystemInfoAbout::getInstance();
    // Without the settings object the 24-hour form is used. In English, five past two in the
    // afternoon reads [02:05:00 PM] in the twelve-hour form and [14:05:00] otherwise.
    const bool twelveHour = about && !about->timeMode();
    html += locale.toString(r.localTime, twelveHour ? QStringLiteral("[hh:mm:ss AP]") : QStringLiteral("[hh:mm:ss]"));
    html += QStringLiteral(" :</span><br>");

    // The family name lands inside a quoted style attribute, so it is reduced to harmless
    // characters first; the colour name is generated by Qt.
    QString style =
        QStringLiteral("color:%1; font-family:%2;").arg(r.color.name(), ChatHtml::safeFontFamily(r.font.family()));
    if (r.font.bold()) style += QStringLiteral("font-weight: bold;");
    if (r.font.italic()) style += QStringLiteral("font-style: italic;");
    // The point size plus 2 is written as pixels: a 10 point font gives 12px.
    style += QStringLiteral("font-size:%1px;").arg(r.font.pointSize() + 2);
    style += QStringLiteral("text-decoration:");
    // Both values may follow each other in the one declaration, which is why each ends with a
    // space: "underline line-through ".
    if (r.font.underline()) style += QStringLiteral("underline ");
    if (r.font.strikeOut()) style += QStringLiteral("line-through ");
    style += QStringLiteral(";");
    // Both values are filled in by one arg call, so a "%1" typed in the message stays as text and
    // is not replaced.
    html += QStringLiteral("&nbsp;<span style=\"%1\">%2</span><br>").arg(style, bodyHtml(r.msg));
    return html;
}

// A block's length includes its separator, hence the minus 1. A block at position 100 with length
// 21 gives 100 to 120, and the next one starts at 121, so the inclusive ranges never overlap.
void CChatDisplayerPrivate::placeRecord(ChatRecord& r, const QTextBlock& block) {
    r.startPos = block.position();
    r.endPos = block.position() + std::max(0, block.length() - 1);
}

// Does nothing while no file is open, so a log that could not be opened does not stop the chat.
// The flush hands each entry to the system at once instead of leaving it in the buffer.
void CChatDisplayerPrivate::writeLog(const QString& html) {
    if (!chatFile.isOpen()) return;
    const QByteArray line = ChatHtml::logText(html).toUtf8() + '\n';
    chatFile.write(line);
    chatFile.flush();
}

// Moves the text cursor to the end, which makes the view scroll there; a selection the user had is
// dropped by this.
void CChatDisplayerPrivate::autoScroll() {
    qCDebug(lcMeeting) << "CChatDisplayerPrivate::autoScroll";
    QTextCursor cursor = owner->textCursor();
    cursor.movePosition(QTextCursor::End, QTextCursor::MoveAnchor);
    owner->setTextCursor(cursor);
}

void CChatDisplayerPrivate::initContextMenu() {
    contextMenu = owner->createStandardContextMenu();
    // Passing the window flags along keeps the menu a popup; setParent with the parent alone would
    // reset them and embed it in the view.
    contextMenu->setParent(owner, contextMenu->windowFlags());
    for (QAction* a : contextMenu->actions()) contextMenu->removeAction(a);
    contextMenu->clear();
    contextMenu->setObjectName(QStringLiteral("NormalMenu"));
    copyAction = new QAction(owner);
    selectAllAction = new QAction(owner);
    contextMenu->addAction(copyAction);
    QObject::connect(copyAction, &QAction::triggered, owner, [this] {
        QApplication::clipboard()->setText(owner->textCursor().selectedText(), QClipboard::Clipboard);
        // mousePressEvent disables this action while text is selected, so it is enabled again once
        // the copy is done.
        owner->enableSelectAll();
    });
    contextMenu->addAction(selectAllAction);
    // Anchoring at the start and moving to the end with the anchor kept is what creates the
    // selection.
    QObject::connect(selectAllAction, &QAction::triggered, owner, [this] {
        QTextCursor cursor = owner->textCursor();
        cursor.movePosition(QTextCursor::Start, QTextCursor::MoveAnchor);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        owner->setTextCursor(cursor);
    });
    retranslate();
}

// Needs both actions, so initContextMenu calls it only after creating them.
void CChatDisplayerPrivate::retranslate() {
    CVLLanguageManager* lang = CVLLanguageManager::getInstance();
    copyAction->setText(lang->text(QStringLiteral("VL10188"), QString::fromUtf8("复制")));
    selectAllAction->setText(lang->text(QStringLiteral("VL10480"), QString::fromUtf8("选择全部")));
}

// Only the document and the records' html and positions change: nothing is logged again or sent to
// the device, and index and time stay as received.
void CChatDisplayerPrivate::rerender() {
    // One parse of the whole history; each message stays one block.
    QString all;
    for (ChatRecord& r : records) {
        r.html = buildHtml(r);
        all += QStringLiteral("<p style=\"margin-top:0px; margin-bottom:0px;\">") + r.html + QStringLiteral("</p>");
    }
    owner->setHtml(all);
    // setHtml replaced the document, so the old positions mean nothing now. Blocks and records are
    // walked in step, which relies on one paragraph for each record; the loop stops if the blocks
    // run out.
    QTextBlock block = owner->document()->begin();
    for (ChatRecord& r : records) {
        if (!block.isValid()) break;
        placeRecord(r, block);
        block = block.next();
    }
    autoScroll();
}

CChatDisplayer::CChatDisplayer(QWidget* parent) : QTextBrowser(parent), d(new CChatDisplayerPrivate(this)) {
    // With link opening on, a click on a name would make the browser load the target in place of
    // the chat. anchorClicked is still emitted and is passed on as clickUserName.
    setOpenLinks(false);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setTextInteractionFlags(textInteractionFlags() | Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Has to precede onLanguageChanged below, which sets the texts of the actions created here.
    d->initContextMenu();
    msgSettingChange();
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        qCDebug(lcMeeting) << "CChatDisplayer::anchorClicked";
        emit clickUserName(url.toString());
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &CChatDisplayer::onScroll);
    connect(VLSignaler::getInstance(), &VLSignaler::sig_setting_messageChanged, this,
            &CChatDisplayer::msgSettingChange);
    // Set before onLanguageChanged so that this first call finds no difference and only sets the
    // menu texts.
    d->renderedLanguage = CVLLanguageManager::getInstance()->currentLanguage();
    onLanguageChanged();
    CVLLanguageManager::getInstance()->addListener(this);
}

CChatDisplayer::~CChatDisplayer() {
    // Comes before the private object is deleted, because onLanguageChanged uses it.
    CVLLanguageManager::getInstance()->removeListener(this);
    disconnect(VLSignaler::getInstance(), &VLSignaler::sig_setting_messageChanged, this,
               &CChatDisplayer::msgSettingChange);
    delete d;
}

// Applies to messages rendered from now on; those already shown keep their html until the next
// language switch renders them again.
void CChatDisplayer::setEmotionHandler(std::function<QString(QString)> handler) {
    d->emotionHandler = std::move(handler);
}

void CChatDisplayer::enableSelectAll() { d->selectAllAction->setEnabled(true); }

void CChatDisplayer::setDataContainer(IConfDataContainer* container) {
    d->dataContainer = container;
    // The settings may differ in the new container, so saving and the log file are determined
    // again.
    msgSettingChange();
}

void CChatDisplayer::setClock(std::function<QDateTime()> clock) { d->clock = std::move(clock); }

quint32 CChatDisplayer::messageCount() const { return d->messageCount; }
const std::vector<ChatRecord>& CChatDisplayer::records() const { return d->records; }
QString CChatDisplayer::chatFileName() const { return d->chatFile.isOpen() ? d->chatFile.fileName() : QString(); }
QAction* CChatDisplayer::copyAction() const { return d->copyAction; }
QAction* CChatDisplayer::selectAllAction() const { return d->selectAllAction; }
QMenu* CChatDisplayer::contextMenu() const { return d->contextMenu; }
void CChatDisplayer::setContextMenuRunner(std::function<void(QMenu*, QPoint)> runner) {
    d->menuRunner = std::move(runner);
}

// Stores, mirrors, logs and shows one message. The record is complete before the final scroll, so
// that onScroll can already find it.
void CChatDisplayer::recvMessage(int srcUserId, int dstUserId, QColor color, QString msg, long nSrcLiveUserID,
                                 QString strSrcLiveUserName, long nDstLiveUserID, QString strDstLiveUserName,
                                 QFont font) {
    VL_ASSERT_UI_THREAD();
    // An empty message leaves no trace: no record, no index and no log entry.
    if (msg.isEmpty()) return;
    ChatRecord r;
    // The clock is read once, so the header time and receivedAt describe the same instant.
    r.localTime = d->clock ? d->clock() : QDateTime::currentDateTime();
    r.receivedAt = r.localTime.toMSecsSinceEpoch();
    r.srcUserId = srcUserId;
    r.dstUserId = dstUserId;
    r.color = color;
    r.msg = msg;
    r.srcLiveUserId = nSrcLiveUserID;
    r.srcLiveUserName = strSrcLiveUserName;
    r.dstLiveUserId = nDstLiveUserID;
    r.dstLiveUserName = strDstLiveUserName;
    r.font = font;

    // Plain names for the device.
    QString srcName;
    // These names are fixed English words or plain display names, independent of the interface
    // language. A sender writing to itself gives "Me" and "me"; receiver 0 gives "all".
    if (!strSrcLiveUserName.isEmpty())
        srcName = strSrcLiveUserName;
    else if (srcUserId == dstUserId)
        srcName = QStringLiteral("Me");
    else
        srcName = d->displayName(srcUserId);
    QString dstName;
    if (!strDstLiveUserName.isEmpty())
        dstName = strDstLiveUserName;
    else if (dstUserId == 0)
        dstName = QStringLiteral("all");
    else if (dstUserId == srcUserId)
        dstName = QStringLiteral("me");
    else
        dstName = d->displayName(dstUserId);
    MeetingStator* stator = MeetingStator::getInstance();
    // onScroll later sends this same receivedAt to point the device at the message.
    if (stator->hasR7Control())
        R7::R7BizService::getInstance()->r7SyncMessage(stator->currentR7Id64(), r.receivedAt, msg, srcName, dstName);

    // The first message gets index 0 and leaves the count at 1.
    r.messageIndex = static_cast<int>(d->messageCount++);
    r.html = d->buildHtml(r);
    if (d->saveChatMsg) d->writeLog(r.html);
    append(r.html);
    // Only after append does the message have a block, and being the newest it is the last one.
    d->placeRecord(r, document()->lastBlock());
    d->records.push_back(r);
    d->autoScroll();
}

// Reports the message at the top of the view to the controlled device, and only when it differs
// from the one reported last.
void CChatDisplayer::onScroll(int value) {
    Q_UNUSED(value);
    if (d->records.empty()) return;
    MeetingStator* stator = MeetingStator::getInstance();
    if (!stator->hasR7Control()) return;
    // The message at the top of the view.
    const int pos = cursorForPosition(QPoint(0, 0)).position();
    const auto it = std::find_if(d->records.begin(), d->records.end(),
                                 [pos](const ChatRecord& r) { return r.startPos <= pos && pos <= r.endPos; });
    // A position outside every recorded range falls back to the newest message; the list is not
    // empty here.
    const ChatRecord& top = it != d->records.end() ? *it : d->records.back();
    // Scrolling within one long message changes the value many times but sends nothing more.
    if (top.messageIndex == d->lastMirroredTop) return;
    d->lastMirroredTop = top.messageIndex;
    R7::R7BizService::getInstance()->r7SyncWindow(stator->currentR7Id64(), top.receivedAt);
}

// Runs at construction, when the container is replaced and when the message settings change.
// Without a configuration the former state stays as it was.
void CChatDisplayer::msgSettingChange() {
    IConfDataContainer* c = d->container();
    IConfConfig* config = c ? c->GetConfig() : nullptr;
    if (!config) return;
    MsgNotifyParam p;
    config->ReadMsgNotifyParam(p);
    d->saveChatMsg = p.SaveChatMsg != 0;
    if (!d->saveChatMsg) return;
    QString base = GuiCommon::wstringToQString(p.ChatMsgSavePath);
    // With no folder configured, logs go below the application's data directory. The path is then
    // the base, a folder for the day and a file named after the room.
    if (base.isEmpty()) base = AppServices::dataDirectory() + QStringLiteral("/Chat");
    const QDate today = d->clock ? d->clock().date() : QDate::currentDate();
    const QString folder = base + QStringLiteral("/") + today.toString(QStringLiteral("yyyy-MM-dd"));
    QDir().mkpath(folder);
    RoomInfo* room = c->GetCurrentRoomInfo();
    // Room names are free text, so separators and other reserved characters are replaced before
    // the name becomes part of a path.
    const QString roomName = room ? ChatHtml::safeFileName(GuiCommon::wstringToQString(room->Name)) : QString();
    const QString fileName = folder + QStringLiteral("/") + roomName + QStringLiteral(".txt");
    // An unchanged file that is open stays open, so repeated notifications do not reopen it.
    if (d->chatFile.fileName() == fileName && d->chatFile.isOpen()) return;
    // QFile must be closed before its name is changed.
    d->chatFile.close();
    d->chatFile.setFileName(fileName);
    // Append keeps the entries already in the file when the same room is joined again.
    d->chatFile.open(QIODevice::WriteOnly | QIODevice::Append);
}

void CChatDisplayer::onLanguageChanged() {
    const int language = CVLLanguageManager::getInstance()->currentLanguage();
    // Messages are rendered again only for a real change of language; the menu texts are refreshed
    // on each call.
    if (language != d->renderedLanguage) {
        d->renderedLanguage = language;
        if (!d->records.empty()) d->rerender();
    }
    d->retranslate();
}

void CChatDisplayer::mousePressEvent(QMouseEvent* event) {
    // The base class goes first, so that the selection read below is the one left after this
    // click.
    QTextBrowser::mousePressEvent(event);
    if (event->button() != Qt::RightButton) return;
    const bool selection = textCursor().hasSelection();
    // At this point exactly one of the two actions is enabled: Copy with a selection, Select all
    // without.
    d->copyAction->setEnabled(selection);
    d->selectAllAction->setEnabled(!selection);
    const QPoint global = viewport()->mapToGlobal(event->pos());
    if (d->menuRunner)
        d->menuRunner(d->contextMenu, global);
    else
        d->contextMenu->exec(global);
}
