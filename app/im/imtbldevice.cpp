/*
 * Keeps a per-user SQLite table of IM friends in step with the IM service. A successful login
 * opens the user's file, takes its greatest stamp and requests the first page. Pages are written
 * as they arrive, and a full one leads to a request for the next; after the last, presence is
 * queried and stored. A change push that arrives during a download is noted in m_pendingUsers and
 * served once presence has been stored. Page and login retries share one timer. Queries need the
 * database opened first, and the cached statements must go before their connection does.
 */
#include "im/imtbldevice.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include "database/localstore.h"
#include "im/imshellhooks.h"
#include "shell/cvllanguagemanager.h"
#include "shell/logcategories.h"
#include "shell/shellservices.h"
#include "shell/vlsignaler.h"

namespace {

// IF NOT EXISTS leaves the table of an existing file as it is. A new table also starts with these
// twelve columns and gets its thirteenth from addCreateTimeColumn.
const char kCreate[] =
    "CREATE TABLE IF NOT EXISTS CONTACTS (USERID INTEGER PRIMARY KEY NOT NULL,EMAIL TEXT NOT NULL ,FIRSTNAME "
    "TEXT,LASTNAME TEXT,REMAKNAME TEXT,TIMESTAMP INTEGER NOT NULL ,FSTATE INTEGER NOT NULL ,USTATE INTEGER NOT NULL "
    ",LASTMSG TEXT,NEWMSGCOUNT INTEGER NOT NULL ,NEWMSGTIME INTEGER NOT NULL ,IS_HIDE INTEGER NOT NULL )";
// Files of earlier versions lack the creation time; the twelve columns stay.
const char kAddCreateTime[] = "ALTER TABLE CONTACTS ADD COLUMN CREATETIME INTEGER NOT NULL DEFAULT 0";
const char kMaxStamp[] = "SELECT MAX(TIMESTAMP) FROM CONTACTS WHERE 1=1";
const char kExists[] = "SELECT USERID FROM CONTACTS WHERE USERID = :USERID";
const char kInsert[] =
    "INSERT INTO CONTACTS(USERID,EMAIL,FIRSTNAME,LASTNAME,REMAKNAME,TIMESTAMP,FSTATE,USTATE,LASTMSG,NEWMSGCOUNT,"
    "NEWMSGTIME,IS_HIDE,CREATETIME) VALUES(:USERID,:EMAIL,:FIRSTNAME,:LASTNAME,:REMAKNAME,:TIMESTAMP,:FSTATE,:USTATE,"
    ":LASTMSG,:NEWMSGCOUNT,:NEWMSGTIME,:IS_HIDE,:CREATETIME)";
// Uses the same placeholder names as kInsert, so writeFriend can bind either statement. One bind
// of :USERID fills both of its places.
const char kUpdate[] =
    "UPDATE CONTACTS SET USERID = :USERID,EMAIL = :EMAIL,FIRSTNAME = :FIRSTNAME,LASTNAME = :LASTNAME,REMAKNAME = "
    ":REMAKNAME,TIMESTAMP = :TIMESTAMP,FSTATE = :FSTATE,USTATE = :USTATE,LASTMSG = :LASTMSG,NEWMSGCOUNT = "
    ":NEWMSGCOUNT,NEWMSGTIME = :NEWMSGTIME,IS_HIDE = :IS_HIDE,CREATETIME = :CREATETIME WHERE USERID = :USERID";
const char kRegistered[] = "SELECT USERID FROM CONTACTS WHERE USTATE >= 0 ";
// Rows at -1 keep that value, so a reset does not bring them into kRegistered or into the
// registered-only count of getLinkmanCount.
const char kResetStates[] = "UPDATE CONTACTS SET USTATE = 0 WHERE USTATE <> -1";
const char kSetState[] = "UPDATE CONTACTS SET USTATE = :USTATE WHERE USERID = :USERID";
const char kDelete[] = "DELETE FROM CONTACTS WHERE USERID = :USERID";
// readContact reads by position, so the column order here and in kOne must change together with
// it.
const char kAll[] =
    "SELECT USERID,EMAIL,FIRSTNAME,LASTNAME,REMAKNAME,TIMESTAMP,FSTATE,USTATE,LASTMSG,NEWMSGCOUNT,NEWMSGTIME,IS_HIDE,"
    "CREATETIME FROM CONTACTS WHERE FSTATE in(1,3)";
const char kOne[] =
    "SELECT USERID,EMAIL,FIRSTNAME,LASTNAME,REMAKNAME,TIMESTAMP,FSTATE,USTATE,LASTMSG,NEWMSGCOUNT,NEWMSGTIME,IS_HIDE,"
    "CREATETIME FROM CONTACTS WHERE FSTATE in(1,3) AND USERID=:USERID;";
const char kModels[] =
    "SELECT USERID,EMAIL,REMAKNAME,FIRSTNAME,LASTNAME,TIMESTAMP,FSTATE,USTATE,CREATETIME FROM CONTACTS WHERE FSTATE "
    "in(1,3)";
const char kCount[] = "SELECT COUNT(*) AS COUNT_CONTACTS FROM CONTACTS WHERE FSTATE in(1,3) ";
const char kRemark[] = " UPDATE CONTACTS SET  REMAKNAME = :REMAKNAME  WHERE USERID = :USERID ";
const char kOldPhoneBook[] = "SELECT F_NAME, F_NUMBER FROM TPHONE WHERE F_ACCOUNT = :F_ACCOUNT";

// SQLite integers are signed 64-bit: ids and stamps keep their bits.
QVariant id64(quint64 v) { return QVariant(static_cast<qint64>(v)); }
// Reverses id64: 18446744073709551615 is stored as -1 and comes back unchanged.
quint64 u64(const QVariant& v) { return static_cast<quint64>(v.toLongLong()); }
QString utf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

QString text(const char* key, const QString& fallback) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), fallback);
}

// Fills what the prompts of this file have in common; callers add button texts and the callback.
MessageBoxCustomInfo box(const QString& body) {
    MessageBoxCustomInfo info;
    info.id = 2;
    info.title = text("VL10522", QStringLiteral("Velmora"));
    info.text = body;
    info.focusButton = 0;
    return info;
}

// With the hook unset, info.callback is not run either, so whatever waits for the user's answer
// does not happen.
void showBox(const MessageBoxCustomInfo& info, bool question) {
    if (ImShellHooks::instance().showBox) ImShellHooks::instance().showBox(info, question);
}

void logout(bool keep) {
    if (ImShellHooks::instance().logout) ImShellHooks::instance().logout(keep);
}

void closeAll() {
    if (ImShellHooks::instance().closeAllBoxes) ImShellHooks::instance().closeAllBoxes();
}

ContactInfo readContact(const QSqlQuery& q) {
    ContactInfo c;
    c.userId = u64(q.value(0));
    c.email = q.value(1).toString();
    c.firstName = q.value(2).toString();
    c.lastName = q.value(3).toString();
    c.remarkName = q.value(4).toString();
    c.timestamp = u64(q.value(5));
    c.friendState = q.value(6).toInt();
    c.userState = q.value(7).toInt();
    c.lastMsg = q.value(8).toString();
    c.newMsgCount = q.value(9).toInt();
    c.newMsgTime = q.value(10).toInt();
    c.isHide = q.value(11).toInt();
    c.createTime = u64(q.value(12));
    return c;
}

}  // namespace

// The static object lives until process exit, which is later than Qt's SQL classes can be relied
// on; closeAtAppExit therefore closes the database earlier.
ImTblDevice* ImTblDevice::getInstance() {
    static ImTblDevice instance;
    return &instance;
}

ImTblDevice::ImTblDevice() {
    // Registration lets the map travel through queued connections, which copy their arguments by
    // type name.
    qRegisterMetaType<ImUserStateMap>("ImUserStateMap");
    m_retryTimer.setSingleShot(true);
}

ImTblDevice::~ImTblDevice() = default;

void ImTblDevice::closeAtAppExit() {
    ImTblDevice* self = getInstance();
    // Clearing the flag lets openDataBase register the routine again if another application object
    // is created later.
    self->m_closeAtAppExit = false;
    self->closeDataBase();
}

void ImTblDevice::closeDataBase() {
    // The cached queries hold on to the connection, so they must be gone before it is closed and
    // removed.
    m_prepared.clear();
    if (!m_db.isValid()) return;
    // The name is copied first because the handle is emptied before removeDatabase. Qt reports a
    // connection as still in use while a handle to it exists, and copies obtained from database()
    // count too.
    const QString name = m_db.connectionName();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

// Gives 0 when nobody is signed in or a hook is unset; callers treat 0 as "no user" and stop.
quint64 ImTblDevice::currentUser() const {
    const ImShellHooks& h = ImShellHooks::instance();
    if (!h.isLogin || !h.isLogin() || !h.userId) return 0;
    return h.userId();
}

QString ImTblDevice::databaseFolder() { return LocalStore::folder(true); }

// User 42 gets contacts_42.db. slot_userLogin uses the same string as the connection name, so each
// user has a separate connection.
QString ImTblDevice::fileNameOf(quint64 userId) { return QStringLiteral("contacts_%1.db").arg(userId); }

bool ImTblDevice::openDataBase(const QString& path, const QString& connectionName) {
    closeDataBase();
    if (!m_closeAtAppExit && QCoreApplication::instance() != nullptr) {
        // Once per application object: its destructor runs the routine and forgets it.
        qAddPostRoutine(&ImTblDevice::closeAtAppExit);
        m_closeAtAppExit = true;
    }
    {
        // The inner scope destroys this handle before removeDatabase runs below. Passing false
        // keeps the lookup from opening the connection.
        QSqlDatabase old = QSqlDatabase::database(connectionName, false);
        if (old.isValid()) old.close();
    }
    m_db = QSqlDatabase();
    if (QSqlDatabase::contains(connectionName)) QSqlDatabase::removeDatabase(connectionName);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    m_db.setDatabaseName(path);
    if (!m_db.open()) {
        qCWarning(lcHome) << "open contact dataBase failed";
        return false;
    }
    // An in-memory database has no file whose access could be restricted.
    if (path != QLatin1String(":memory:")) LocalStore::restrictFile(path);
    return true;
}

bool ImTblDevice::createContanctsTable() {
    QSqlQuery q(m_db);
    if (!q.exec(QString::fromLatin1(kCreate))) {
        qCWarning(lcHome) << "createContanctsTable" << q.lastError().text();
        return false;
    }
    return addCreateTimeColumn();
}

// SQLite adds a NOT NULL column to an existing table only with a non-null default, hence DEFAULT 0
// in kAddCreateTime. The record check avoids the duplicate-column error on later logins.
bool ImTblDevice::addCreateTimeColumn() {
    if (m_db.record(QStringLiteral("CONTACTS")).contains(QStringLiteral("CREATETIME"))) return true;
    QSqlQuery q(m_db);
    if (!q.exec(QString::fromLatin1(kAddCreateTime))) {
        qCWarning(lcHome) << "createContanctsTable" << q.lastError().text();
        return false;
    }
    return true;
}

qint64 ImTblDevice::getMaxTimeStamp() {
    QSqlQuery q(m_db);
    if (!q.exec(QString::fromLatin1(kMaxStamp))) {
        qCWarning(lcHome) << "getMaxTimeStamp " << q.lastError().text();
        return -1;
    }
    qCDebug(lcHome, "getMaxTimeStamp success!");
    if (!q.next()) return 0;
    // MAX over an empty table still yields one row, holding NULL, which toLongLong turns into 0.
    return q.value(0).toLongLong();
}

// The cache is keyed by the address of the statement, not its text, so callers must pass the
// constants above. The reference points into the hash: finish with it before asking for a
// statement that is not cached yet, as an insert may move entries.
QSqlQuery& ImTblDevice::prepared(const char* statement) {
    auto it = m_prepared.find(statement);
    if (it == m_prepared.end()) {
        it = m_prepared.insert(statement, QSqlQuery(m_db));
        it->prepare(QString::fromLatin1(statement));
    }
    return *it;
}

// A failed query also reads as "not found". slot_getFriendList then tries an insert, which the
// primary key rejects if the row is there after all.
bool ImTblDevice::existUserID(quint64 userId) {
    QSqlQuery& q = prepared(kExists);
    q.bindValue(QStringLiteral(":USERID"), id64(userId));
    if (!q.exec()) {
        qCWarning(lcHome) << "existUserID " << q.lastError().text();
        return false;
    }
    const bool found = q.next();
    // The cached query is not destroyed on return, so it has to be reset here; otherwise the
    // SELECT would stay active on the table.
    q.finish();
    return found;
}

// Binds all thirteen columns for both statements, so a new column must be added to kInsert,
// kUpdate and here together.
bool ImTblDevice::writeFriend(const char* statement, const Im::User::FriendInfo& info) {
    QSqlQuery& q = prepared(statement);
    q.bindValue(QStringLiteral(":USERID"), id64(info.user_id()));
    q.bindValue(QStringLiteral(":EMAIL"), utf8(info.email()));
    q.bindValue(QStringLiteral(":FIRSTNAME"), utf8(info.first_name()));
    q.bindValue(QStringLiteral(":LASTNAME"), utf8(info.last_name()));
    q.bindValue(QStringLiteral(":REMAKNAME"), utf8(info.remark_name()));
    q.bindValue(QStringLiteral(":TIMESTAMP"), id64(info.timestamp()));
    q.bindValue(QStringLiteral(":FSTATE"), info.fstate());
    q.bindValue(QStringLiteral(":USTATE"), info.ustate());
    // These four columns have no counterpart in the server's record, so an update overwrites them
    // with the same fixed values as an insert.
    q.bindValue(QStringLiteral(":LASTMSG"), QString(QLatin1String("")));
    q.bindValue(QStringLiteral(":NEWMSGCOUNT"), 0);
    q.bindValue(QStringLiteral(":NEWMSGTIME"), 0);
    q.bindValue(QStringLiteral(":IS_HIDE"), 0);
    q.bindValue(QStringLiteral(":CREATETIME"), id64(info.create_time()));
    if (!q.exec()) {
        // Comparing addresses is enough here, because the callers pass the constants themselves.
        qCWarning(lcHome) << (statement == kInsert ? "sql_insert" : "updateLinkman") << "userid:" << info.user_id()
                          << " " << q.lastError().text() << "failed";
        return false;
    }
    return true;
}

bool ImTblDevice::insertLinkman(Im::User::FriendInfo info) { return writeFriend(kInsert, info); }

bool ImTblDevice::updateLinkman(Im::User::FriendInfo info) { return writeFriend(kUpdate, info); }

// True means the statement ran; deleting an id that has no row also succeeds.
bool ImTblDevice::deleteFriendByUserID(quint64 userId) {
    QSqlQuery q(m_db);
    q.prepare(QString::fromLatin1(kDelete));
    q.bindValue(QStringLiteral(":USERID"), id64(userId));
    if (!q.exec()) {
        qCWarning(lcHome) << "bool ImTblDevice::deleteFriendByUserID(bool userId): "
                          << "userId " << q.lastError().text();
        return false;
    }
    return true;
}

// Changes the local row only. The signal follows the write, so a receiver that reads the table
// finds the new name; it is also emitted when no row had this id.
bool ImTblDevice::modifyRemarkName(const QString& remarkName, quint64 userId) {
    QSqlQuery q(m_db);
    q.prepare(QString::fromLatin1(kRemark));
    q.bindValue(QStringLiteral(":REMAKNAME"), remarkName);
    q.bindValue(QStringLiteral(":USERID"), id64(userId));
    if (!q.exec()) {
        qCWarning(lcHome) << "modifyRemarkNameByUserId "
                          << "userid:" << userId << " " << q.lastError().text() << "failed";
        return false;
    }
    emit modifyRemarkNameByUserId(remarkName, userId);
    return true;
}

// An empty list can mean no friends or a failed query; getFriendRows tells the two apart.
QList<ContactInfo> ImTblDevice::getALLContantsDetailMsg() {
    QList<ContactInfo> out;
    QSqlQuery q(m_db);
    if (!q.exec(QString::fromLatin1(kAll))) {
        qCWarning(lcHome) << "getALLContantsDetailMsg " << q.lastError().text();
        return out;
    }
    while (q.next()) out.append(readContact(q));
    qCDebug(lcHome, "getALLContantsDetailMsg success!");
    return out;
}

bool ImTblDevice::getContactDetailByUserID(quint64 userId, ContactInfo& out) {
    QSqlQuery q(m_db);
    q.prepare(QString::fromLatin1(kOne));
    q.bindValue(QStringLiteral(":USERID"), id64(userId));
    // False covers a failed query, an unknown id and a row whose FSTATE is neither 1 nor 3; out is
    // unchanged in these cases.
    if (!q.exec() || !q.next()) return false;
    out = readContact(q);
    return true;
}

// kModels puts the remark before the names and selects fewer columns, so readContact does not fit.
// The message fields and isHide keep their ContactInfo defaults.
bool ImTblDevice::getFriendRows(QList<ContactInfo>& out) {
    QSqlQuery q(m_db);
    if (!q.exec(QString::fromLatin1(kModels))) return false;
    out.clear();
    while (q.next()) {
        ContactInfo c;
        c.userId = u64(q.value(0));
        c.email = q.value(1).toString();
        c.remarkName = q.value(2).toString();
        c.firstName = q.value(3).toString();
        c.lastName = q.value(4).toString();
        c.timestamp = u64(q.value(5));
        c.friendState = q.value(6).toInt();
        c.userState = q.value(7).toInt();
        c.createTime = u64(q.value(8));
        out.append(c);
    }
    return true;
}

int ImTblDevice::getLinkmanCount(bool registeredOnly) {
    if (!m_db.isOpen()) return 0;
    QString sql = QString::fromLatin1(kCount);
    // The condition can simply be appended because kCount already ends in a WHERE clause.
    if (registeredOnly) sql += QStringLiteral(" AND USTATE <> -1");
    QSqlQuery q(m_db);
    if (!q.exec(sql)) {
        qCWarning(lcHome) << "getLinkmanCount " << q.lastError().text();
        return 0;
    }
    int count = 0;
    const int column = q.record().indexOf(QStringLiteral("COUNT_CONTACTS"));
    while (q.next()) count += q.value(column).toInt();
    qCDebug(lcHome, "getLinkmanCount success!");
    return count;
}

// Restarts the one shared timer, so a waiting action is replaced, not queued.
void ImTblDevice::retryLater(const std::function<void()>& action) {
    // Without this, the previous action would stay connected and run along with the new one.
    m_retryTimer.disconnect();
    connect(&m_retryTimer, &QTimer::timeout, this, action);
    const int tries = qMax(m_pageTries, m_loginTries);
    // Callers raise their counter first, so tries is at least 1 and the shift is not negative.
    // With the default base of 1000 ms, tries 1, 2 and 3 wait 1000, 2000 and 4000 ms; the cap of
    // 10 bounds the shift.
    m_retryTimer.start(m_retryBaseMs << qMin(tries - 1, 10));
}

// Takes stamp, page index and first-sync flag from members, so a retry repeats exactly the page
// that failed. The user counts as syncing only once a request was sent, and stays so until the
// last page is stored or the retries run out.
bool ImTblDevice::requestPage() {
    const bool sent = ImBizService::getInstance()->getFriendList(static_cast<quint64>(m_syncTimeStamp), m_pageIndex,
                                                                 kPageSize, m_firstSync);
    if (sent) {
        if (const quint64 user = currentUser()) m_syncingUsers.insert(user);
    }
    return sent;
}

// ---- login -----------------------------------------------------------------

void ImTblDevice::slot_userLogin(bool sucess, Im::User::UserLoginRsp rsp, bool reconnect) {
    qCDebug(lcHome) << "void ImTblDevice::slot_userLogin: sucess, rsp:" << sucess << rsp.result_code();
    // Tells whether this answer belongs to a login repeated by the timer below. The flag is
    // consumed at once, so a later login from elsewhere counts as a fresh one.
    const bool retry = m_loginRetry;
    m_loginRetry = false;
    // Handled ahead of the general failure branch: this result needs the user's decision, so no
    // retry may be scheduled for it.
    if (rsp.result_code() == Im::Base::RESULT_IN_MEETING_ELSEWHERE) {
        emit loginImSucess(false);
        MessageBoxCustomInfo info = box(
            text("VL10442", QStringLiteral(u"该账号正在另外一个设备上开会，继续登录将使其退出会议，仍然要登录么？")));
        info.okText = text("VL10391", QStringLiteral(u"继续登录"));
        info.cancelText = text("VL10474", QStringLiteral(u"退出"));
        info.callback = [](MessageBoxReply reply) {
            if (reply == MessageBoxReplyYes) {
                ImBizService* im = ImBizService::getInstance();
                im->userLogin(QString::fromLatin1(im->loginPasswordDigest()), Im::kImDeviceType, true);
            } else {
                logout(false);
                closeAll();
            }
        };
        showBox(info, true);
        return;
    }
    if (!sucess || rsp.result_code() != 0) {
        ShellServices::trace("ImTblDevice::slot_userLogin sucess = %s, code = %d.\r\n", sucess ? "true" : "false",
                             rsp.result_code());
        emit loginImSucess(false);
        // At most one failure box per cooldown, since repeated login failures would otherwise
        // stack boxes.
        if (m_connectFailTipEnabled) {
            m_connectFailTipEnabled = false;
            MessageBoxCustomInfo info = box(text("VL10470", QStringLiteral(u"连接到服务器失败!")));
            // A passing IM failure leaves the account signed in.
            info.callback = [this](MessageBoxReply) {
                // The cooldown starts when the box is answered, not when it is shown; by default
                // it lasts 180000 ms, or three minutes.
                QTimer::singleShot(m_noticeCooldownMs, this, [this] { m_connectFailTipEnabled = true; });
            };
            showBox(info, false);
        }
        // A fresh login gets the full number of retries. With kMaxTries at 3, the first failure
        // and three failed repeats make four attempts, after which nothing more is scheduled.
        if (!retry) m_loginTries = 0;
        if (currentUser() != 0 && m_loginTries < kMaxTries) {
            ++m_loginTries;
            retryLater([this] {
                // The user may have signed out while the timer was running.
                if (currentUser() == 0) return;
                m_loginRetry = true;
                ImBizService* im = ImBizService::getInstance();
                im->userLogin(QString::fromLatin1(im->loginPasswordDigest()), Im::kImDeviceType, false);
            });
        }
        return;
    }
    m_loginTries = 0;
    if (!reconnect) emit loginImSucess(true);
    ImBizService::getInstance()->cancelFriendImport(false);
    // Start from a full download: stamp 0 and first-sync flag 1. They change below only if an
    // existing file yields a usable stamp.
    m_pageIndex = 0;
    m_syncTimeStamp = 0;
    m_firstSync = 1;
    m_pageTries = 0;
    const quint64 user = currentUser();
    if (user == 0) return;
    const QString folder = databaseFolder();
    if (folder.isEmpty()) {
        qCWarning(lcHome) << "open contact dataBase failed";
        return;
    }
    const QString name = fileNameOf(user);
    const QString path = QDir(folder).filePath(name);
    // Must be tested before openDataBase, because opening creates a missing SQLite file.
    const bool existed = QFileInfo::exists(path);
    if (!openDataBase(path, name)) return;
    if (existed) {
        // Read before the table is created. A file without CONTACTS fails here with -1 and stays
        // on the full download; with the table made first, the result would be 0 and the
        // first-sync flag would be cleared.
        const qint64 stamp = getMaxTimeStamp();
        if (stamp != -1) {
            m_syncTimeStamp = stamp;
            m_firstSync = 0;
        }
    }
    createContanctsTable();
    requestPage();
}

// ---- download --------------------------------------------------------------

void ImTblDevice::slot_getFriendList(bool sucess, Im::User::FriendGetListRsp& rsp) {
    if (!sucess) {
        qCDebug(lcHome, "slot_getFriendList failed");
        // Three repeats of the same page are allowed; the count starts again after each page that
        // arrives.
        if (m_pageTries < kMaxTries) {
            ++m_pageTries;
            retryLater([this] { requestPage(); });
        } else {
            // Give up until the next login or friend-list push.
            m_pageTries = 0;
            m_syncingUsers.remove(currentUser());
        }
        return;
    }
    m_pageTries = 0;
    const int n = rsp.friend_info_size();
    // One transaction per page spares SQLite a separate commit for each row. Rows written earlier
    // in the page are already visible to existUserID, so an id listed twice is inserted, then
    // updated.
    m_db.transaction();
    for (int i = 0; i < n; ++i) {
        const Im::User::FriendInfo& info = rsp.friend_info(i);
        if (existUserID(info.user_id())) {
            updateLinkman(info);
        } else {
            insertLinkman(info);
        }
    }
    m_db.commit();
    // A full page may have a successor. With 250 changes, pages 0 and 1 bring 100 rows each and
    // page 2 brings 50 and ends the loop; with exactly 100, an empty page 1 ends it.
    // m_syncTimeStamp stays fixed meanwhile, so the page indexes refer to the same selection.
    if (n >= kPageSize) {
        m_pageIndex += 1;
        requestPage();
        return;
    }
    if (const quint64 user = currentUser()) {
        // Must precede the presence query: slot_getUserState may call syncFriendList, which starts
        // nothing while the user is still marked as syncing.
        m_syncingUsers.remove(user);
        queryUserState();
    }
}

void ImTblDevice::slot_modifyFriendList() { syncFriendList(); }

bool ImTblDevice::syncFriendList() {
    const quint64 user = currentUser();
    if (user == 0) return false;
    // Marked before the checks so that the request is remembered if it cannot start now.
    // slot_getUserState looks at the mark and calls this method again.
    m_pendingUsers.insert(user);
    // True here means noted, not started: a second download would reset the page index of the
    // running one.
    if (m_syncingUsers.contains(user)) return true;
    const qint64 stamp = getMaxTimeStamp();
    // The mark stays set, so the next presence answer tries again.
    if (stamp == -1) return false;
    m_syncTimeStamp = stamp;
    m_pageIndex = 0;
    m_firstSync = 0;
    m_pageTries = 0;
    requestPage();
    m_pendingUsers.remove(user);
    return true;
}

// ---- presence --------------------------------------------------------------

bool ImTblDevice::queryUserState() {
    QSqlQuery q(m_db);
    if (!q.exec(QString::fromLatin1(kRegistered))) {
        qCWarning(lcHome) << "queryUserState " << q.lastError().text();
        return false;
    }
    QList<quint64> ids;
    while (q.next()) ids.append(u64(q.value(0)));
    // Also called with an empty list, because the answer is what triggers a pending sync and the
    // update signals.
    ImBizService::getInstance()->getUserState(ids);
    qCDebug(lcHome, "queryUserState success!");
    return true;
}

// Treats the answer as a complete picture: registered rows are first set to 0, then the reported
// non-zero states are applied. A friend missing from the answer thus ends at 0.
void ImTblDevice::slot_getUserState(bool sucess, Im::User::UserStateInfos& rsp) {
    if (!sucess) {
        qCDebug(lcHome, "void ImTblDevice::slot_getUserState failed");
        return;
    }
    m_db.transaction();
    {
        QSqlQuery q(m_db);
        if (!q.exec(QString::fromLatin1(kResetStates)))
            qCWarning(lcHome, "sql_update exec failed. set all velmora offline ");
    }
    m_db.commit();
    m_db.transaction();
    {
        QSqlQuery q(m_db);
        q.prepare(QString::fromLatin1(kSetState));
        for (const Im::User::UserStateInfo& s : rsp.state_info()) {
            // The reset has already written 0. Skipping also keeps a row at -1 from being turned
            // into 0 by this answer.
            if (s.ustate() == 0) continue;
            q.bindValue(QStringLiteral(":USTATE"), s.ustate());
            q.bindValue(QStringLiteral(":USERID"), id64(s.userid()));
            if (!q.exec()) qCWarning(lcHome) << "sql_update exec failed. userStateInfo.userid(): " << s.userid();
        }
    }
    m_db.commit();
    // Emitted after the commit, so receivers that read the table see the new states.
    emit updateContantEnd();
    emit modifyFriendRelation();
    const quint64 user = currentUser();
    if (user != 0 && m_pendingUsers.contains(user)) syncFriendList();
}

void ImTblDevice::slot_userSyncState(bool sucess, Im::User::UserStateInfos& rsp) {
    if (!sucess) {
        qCDebug(lcHome, "void ImTblDevice::slot_userSyncState failed");
        return;
    }
    m_db.transaction();
    // Unlike slot_getUserState, this applies a partial push: users not listed keep their stored
    // state, and a 0 is written like any other value. Clearing the map limits the signal to the
    // users of this push.
    m_userStateMap.clear();
    {
        QSqlQuery q(m_db);
        q.prepare(QString::fromLatin1(kSetState));
        for (const Im::User::UserStateInfo& s : rsp.state_info()) {
            q.bindValue(QStringLiteral(":USTATE"), s.ustate());
            q.bindValue(QStringLiteral(":USERID"), id64(s.userid()));
            if (!q.exec()) {
                qCWarning(lcHome) << q.lastError().text() << kSetState;
                qCWarning(lcHome) << "sql_update exec failed. userStateInfo.userid(): " << s.userid();
            }
            m_userStateMap[s.userid()] = static_cast<Im::ImUserStateType>(s.ustate());
        }
    }
    m_db.commit();
    emit userStateChange(m_userStateMap);
}

// ---- relation and kick -----------------------------------------------------

bool ImTblDevice::deleteFriend(quint64 userId) {
    // Only asks the service; the local row is removed in slot_modifyFriendRelation once the answer
    // reports success.
    return ImBizService::getInstance()->modifyFriendRelation({userId}, Im::Base::FRIEND_STATE_TYPE_2);
}

void ImTblDevice::slot_modifyFriendRelation(bool sucess, Im::User::FriendModRelationRsp& rsp,
                                            Im::Base::FriendStateType type) {
    if (!sucess) {
        qCDebug(lcHome, "void ImTblDevice::slot_modifyFriendRelation failed");
        emit deleteContactsFailed();
        emit modifyFriendRelation();
        return;
    }
    if (type != Im::Base::FRIEND_STATE_TYPE_2 || rsp.user_id_size() == 0) return;
    // An answer without a result entry counts as success.
    const int result = rsp.result_size() > 0 ? rsp.result(0) : 0;
    // Only the first id is looked at, matching deleteFriend, which sends one. A non-zero result
    // short-circuits, so the row is kept.
    if (result != 0 || !deleteFriendByUserID(rsp.user_id(0))) emit deleteContactsFailed();
    emit modifyFriendRelation();
}

void ImTblDevice::slot_userKicked(bool sucess, Im::User::UserKickReq& rsp) {
    qCDebug(lcHome) << "void ImTblDevice::slot_userKicked succss:" << sucess << " rsp:" << rsp.result_code();
    const ImShellHooks& h = ImShellHooks::instance();
    // A kick that arrives after sign-out has no session to end and is ignored.
    if (!h.isLogin || !h.isLogin()) return;
    if (rsp.result_code() != 0) {
        MessageBoxCustomInfo info = box(text("VL10316", QStringLiteral(u"未知错误")));
        // One button, one outcome: whatever the reply, the user is signed out.
        info.callback = [](MessageBoxReply) {
            logout(false);
            closeAll();
        };
        showBox(info, false);
        return;
    }
    // The meeting is asked to close before the prompt appears, without waiting for the user's
    // answer.
    if (h.inMeeting && h.inMeeting()) {
        qCDebug(lcHome, "void ImTblDevice::slot_userKicked vlApp->getContainer()->IsInMeeting()");
        if (h.requestMeetingClose) h.requestMeetingClose();
    }
    emit VLSignaler::getInstance()->sig_userAboutQuickWinClose();
    const QDateTime now = h.now ? h.now() : QDateTime::currentDateTime();
    MessageBoxCustomInfo info =
        box(text("VL10111", QStringLiteral(u"你的账号于%1在另外一个设备登录。如非本人操作，请到Velmora官网修改密码."))
                .arg(now.toString(QStringLiteral("hh:mm"))));
    info.okText = text("VL10498", QStringLiteral(u"重新登录"));
    info.cancelText = text("VL10474", QStringLiteral(u"退出"));
    info.callback = [](MessageBoxReply reply) {
        if (reply == MessageBoxReplyYes) {
            // Signing in again also goes through a logout, but with automatic login kept; the
            // other answer drops it and closes the remaining boxes.
            logout(true);
        } else {
            logout(false);
            closeAll();
        }
    };
    showBox(info, true);
}

// ---- old phone book ----------------------------------------------------------

void ImTblDevice::checkOldVersionLinkman(bool userAgreed) {
    if (!userAgreed) return;
    const QString store = LocalStore::folder(false);
    if (store.isEmpty()) return;
    // path() gives the parent folder, so the old file is looked for beside the store: /data/A
    // leads to /data/VLMDesktop/Meetdat.db.
    const QString path = QFileInfo(store).path() + QStringLiteral("/VLMDesktop/Meetdat.db");
    if (!QFileInfo::exists(path)) return;
    QList<Im::FriendImportInfo> entries;
    {
        // The connection is closed but not removed after use, so a second call finds it registered
        // and reuses it.
        QSqlDatabase old = QSqlDatabase::contains(QStringLiteral("oldDB"))
                               ? QSqlDatabase::database(QStringLiteral("oldDB"), false)
                               : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("oldDB"));
        old.setDatabaseName(path);
        // Read-only mode keeps this import from altering the old file.
        old.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!old.open()) {
            qCWarning(lcHome, "open old dataBase failed");
            return;
        }
        QSqlQuery q(old);
        q.prepare(QString::fromLatin1(kOldPhoneBook));
        q.bindValue(QStringLiteral(":F_ACCOUNT"), id64(currentUser()));
        if (!q.exec()) {
            qCWarning(lcHome) << "checkOldVersionLinkman: " << q.lastError().text();
            return;
        }
        while (q.next()) {
            Im::FriendImportInfo e;
            // The old table's F_NUMBER column supplies the e-mail and F_NAME the display name.
            e.email = q.value(1).toString();
            e.displayName = q.value(0).toString();
            entries.append(e);
        }
        old.close();
    }
    if (!entries.isEmpty()) ImBizService::getInstance()->friendImport(entries, true, false);
}
