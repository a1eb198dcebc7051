#include "contacts/imcontactsimpl.h"

ImContactsImpl::ImContactsImpl(QObject* parent) : QObject(parent) {}

ImContactsImpl::~ImContactsImpl() = default;
void ImContactsImpl::slotUpdateImContacts() {}

bool ImContactsImpl::startMeeting(qulonglong userId) {
    Q_UNUSED(userId)
    return false;
}
