/*
 * Turns a contact list into a chain of friend-import requests. importContacts resets the counters
 * and sends the first slice; slotImportContactsResult books each reply, and the sum of the two
 * counters doubles as the offset of the next slice. slotRequestTimeout feeds a missing reply into
 * that same handler, so replies and time-outs share one path, which ends in finish. m_busy and
 * m_pendingPackages decide whether a signal of the shared service belongs to this object.
 */
#include "contacts/importcontactsimpl.h"

#include "shell/cvllanguagemanager.h"

namespace {

QString lan(const char* key, const QString& text) {
    return CVLLanguageManager::getInstance()->text(QLatin1String(key), text);
}

QString networkFailed() { return lan("VL10341", QStringLiteral("添加联系人失败，请检查网络后重试")); }

}  // namespace

ImportContactsImpl::ImportContactsImpl(QObject* parent) : QObject(parent) {
    // Registration by name lets Qt carry these types as arguments of queued signals.
    qRegisterMetaType<Im::FriendImportInfo>("Im::FriendImportInfo");
    qRegisterMetaType<QList<Im::FriendImportInfo>>("QList<Im::FriendImportInfo>");
    m_connection = connect(ImBizService::getInstance(), &ImBizService::sgl_friendImport, this,
                           &ImportContactsImpl::slotImportContactsResult);
    m_timeoutConnection = connect(ImBizService::getInstance(), &ImBizService::sgl_requestTimeout, this,
                                  &ImportContactsImpl::slotRequestTimeout);
}

ImportContactsImpl::~ImportContactsImpl() {
    disconnect(m_connection);
    disconnect(m_timeoutConnection);
}

// The id is only looked up here; slotImportContactsResult has to remove it itself, or it would
// drop the call as foreign.
void ImportContactsImpl::slotRequestTimeout(uint32_t packageId, uint16_t commandId) {
    // 0x201: the friend-import reply that did not come.
    if (commandId != 0x201 || !m_busy || !m_pendingPackages.contains(packageId)) return;
    // The handler takes a response by reference, but its time-out branch never reads it.
    Im::User::FriendImportRsp none;
    slotImportContactsResult(packageId, Im::ImResponseTimeout, none, true);
}

void ImportContactsImpl::importContacts(const QList<Im::FriendImportInfo>& contacts, int preCounted) {
    m_preCounted = preCounted;
    m_contacts = contacts;
    m_addedCount = 0;
    m_notAddedCount = 0;
    if (m_contacts.isEmpty()) {
        emit sigImportFinished(false, true, lan("VL10523", QStringLiteral("联系人为空，请检查后重试。")));
        return;
    }
    const quint32 id = sendBatch(0);
    // Busy is set only once an id came back, so a failed first send leaves the object idle and
    // reports at once.
    if (id != 0) {
        m_busy = true;
        m_pendingPackages.insert(id);
    } else {
        emit sigImportFinished(false, true, networkFailed());
    }
}

quint32 ImportContactsImpl::sendBatch(int from) {
    // mid() shortens the last slice: of 250 entries, from = 200 yields the remaining 50.
    return ImBizService::getInstance()->friendImport(m_contacts.mid(from, kBatchSize), true, true);
}

// Removing the id both tests and consumes it, so a reply that arrives after its own time-out is
// ignored.
void ImportContactsImpl::slotImportContactsResult(uint32_t pkgId, Im::ImResponseStatus status,
                                                  Im::User::FriendImportRsp& rsp, bool bLast) {
    Q_UNUSED(bLast)
    if (!m_busy || !m_pendingPackages.remove(pkgId)) return;
    QString text;
    bool more = false;
    if (status == Im::ImResponseStatus::ImResponseTimeout) {
        text = networkFailed();
    } else {
        const int before = m_addedCount + m_notAddedCount;
        m_addedCount += static_cast<int>(rsp.success_count());
        m_notAddedCount += static_cast<int>(rsp.fail_count());
        switch (rsp.result()) {
            case 0: {
                // This text lasts only if the import ends with nothing added; otherwise finish
                // replaces it.
                if (m_addedCount + m_preCounted == 0) text = lan("VL00056", QStringLiteral("请输入有效的电子邮件地址"));
                const int next = m_addedCount + m_notAddedCount;
                // A reply that counts none of its batch would have the same
                // batch sent again and again: the import ends there.
                if (next > before && next >= 0 && m_contacts.size() > next) {
                    // With 250 entries and a first reply of 90 added and 10 failed, next is 100,
                    // so entries 100 to 199 go out now.
                    const quint32 id = sendBatch(next);
                    if (id != 0) {
                        m_pendingPackages.insert(id);
                        more = true;
                    }
                }
                break;
            }
            case 1:
                text = networkFailed();
                break;
            case 512:
                text = lan("VL10407", QStringLiteral("联系人已到达上限，请删除一些现在联系人后重试."));
                break;
            default:
                text = lan("VL10316", QStringLiteral("未知错误"));
                break;
        }
    }
    // A follow-up batch that could not be sent also ends here, with the counts reached so far.
    if (!more) finish(text);
}

void ImportContactsImpl::finish(QString text) {
    // Cleared before the signal, so that a receiver starting a new import from its slot keeps its
    // own busy state.
    m_busy = false;
    // One added or pre-counted entry is enough for success, even if a later batch failed: 90
    // added, 10 not added and 2 pre-counted give a text with 92 and 10.
    const bool successed = m_addedCount + m_preCounted > 0;
    const bool noFailed = m_notAddedCount <= 0;
    if (successed)
        text = lan("VL10207", QStringLiteral("已成功添加%1个含邮箱的联系人，%2个联系人未添加."))
                   .arg(m_addedCount + m_preCounted)
                   .arg(m_notAddedCount);
    emit sigImportFinished(successed, noFailed, text);
}
