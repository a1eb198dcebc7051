#include "invite/invitationtextareaimpl.h"

#include "im/mailaddress.h"

InvitationTextAreaImpl::InvitationTextAreaImpl(QObject* parent) : QObject(parent) {}

InvitationTextAreaImpl::~InvitationTextAreaImpl() = default;

void InvitationTextAreaImpl::setFormatedText(const QString& text) {
    m_formatedText = text;
    emit formatedTextChanged(m_formatedText);
}

bool InvitationTextAreaImpl::isValidEmail(const QString& emailAddr) const {
    return invitemail::isMailAddress(emailAddr);
}

bool InvitationTextAreaImpl::insertInviInfo(const QString& strNewInfo) {
    if (!isValidEmail(strNewInfo)) return false;
    const QString name = strNewInfo.left(strNewInfo.indexOf(QLatin1Char('@')));
    m_entries.append({name + QLatin1Char('<') + strNewInfo + QStringLiteral(">;"), strNewInfo});
    rebuild();
    return true;
}

bool InvitationTextAreaImpl::deleteInviInfo(const QString& strDelInfo) {
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].displayText == strDelInfo) {
            m_entries.removeAt(i);
            rebuild();
            return true;
        }
    }
    return false;
}

bool InvitationTextAreaImpl::removeLastDisplayText() {
    if (m_entries.isEmpty()) return false;
    m_entries.removeLast();
    rebuild();
    return true;
}

QStringList InvitationTextAreaImpl::emailList() const {
    QStringList list;
    for (const InviInfo& entry : m_entries) list << entry.email;
    return list;
}

void InvitationTextAreaImpl::rebuild() {
    QString text;
    for (const InviInfo& entry : m_entries) text += entry.displayText;
    setFormatedText(text);
}
