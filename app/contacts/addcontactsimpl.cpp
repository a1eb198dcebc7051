/*
 * Turns typed, semicolon-separated addresses into contact import entries and reports the outcome.
 * addContactsByEnter filters the input and either answers at once through sigImportFinished or
 * hands the new entries to ImportContactsImpl, whose result comes back through slotImportResult.
 */
#include "contacts/addcontactsimpl.h"

#include <QSet>
#include <QStringList>

#include "contacts/addressbookreader.h"
#include "contacts/imcontactsmgr.h"
#include "contacts/imcontactsmodel.h"
#include "contacts/importcontactsimpl.h"
#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"
#include "shell/loginusermgr.h"

AddContactsImpl::AddContactsImpl(QObject* parent) : QObject(parent), m_import(new ImportContactsImpl(this)) {
    m_connection = connect(m_import, &ImportContactsImpl::sigImportFinished, this, &AddContactsImpl::slotImportResult);
}

AddContactsImpl::~AddContactsImpl() { disconnect(m_connection); }

void AddContactsImpl::setLoading(bool loading) {
    m_loading = loading;
    emit loadingChanged(loading);
}

void AddContactsImpl::slotImportResult(bool successed, bool noFailed, QString tipMsg) {
    // Loading ends first, so receivers of the result already see the idle state.
    setLoading(false);
    emit sigImportFinished(successed, noFailed, tipMsg);
}

void AddContactsImpl::addContactsByEnter(QString strEnter) {
    if (strEnter.isEmpty()) return;
    strEnter.remove(QLatin1Char(' '));
    strEnter.remove(QLatin1Char('\n'));
    QStringList parts = strEnter.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Catches exact repeats only; spellings that differ in case are caught below through the
    // lower-case key in taken.
    parts.removeDuplicates();

    QString own;
    if (LoginUserMgr* users = LoginUserMgr::getInstance())
        if (LoginUser* user = users->loginUser()) own = user->email().toLower();
    ImContactsMgr* contacts = ImContactsMgr::getInstance();
    ImContactsModel* all = contacts != nullptr ? contacts->allContactsModel() : nullptr;

    int preCounted = 0;
    QSet<QString> taken;
    QList<Im::FriendImportInfo> entries;
    for (const QString& part : parts) {
        const QString a = part.trimmed();
        const QString k = a.toLower();
        // The user's own address and existing contacts are not imported, but count as added.
        // Without a login own is empty and this test is skipped.
        if (!own.isEmpty() && k == own) {
            ++preCounted;
            continue;
        }
        if (taken.contains(k)) continue;
        if (!GuiCommon::checkEmailLength(a)) continue;
        if (all != nullptr && all->containsEmail(k)) {
            ++preCounted;
            continue;
        }
        taken.insert(k);
        Im::FriendImportInfo entry;
        entry.email = a;
        entry.displayName = AddressBookReader::nameFromAddress(a);
        entries.append(entry);
    }
    if (entries.isEmpty()) {
        CVLLanguageManager* lan = CVLLanguageManager::getInstance();
        // Nothing is left to import. The user's own address plus one known contact gives
        // preCounted 2, reported as 2 added and 0 not added; with a count of 0 the input held no
        // usable address.
        if (preCounted == 0)
            emit sigImportFinished(false, true,
                                   lan->text(QStringLiteral("VL00056"), QStringLiteral("请输入有效的电子邮件地址")));
        else
            emit sigImportFinished(
                true, true,
                lan->text(QStringLiteral("VL10207"), QStringLiteral("已成功添加%1个含邮箱的联系人，%2个联系人未添加."))
                    .arg(preCounted)
                    .arg(0));
        return;
    }
    // Set before the import starts, so that even an immediate result leaves loading off.
    setLoading(true);
    m_import->importContacts(entries, preCounted);
}
