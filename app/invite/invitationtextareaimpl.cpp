/*
 * Keeps the entries as the source of the shown text: adding or removing one rebuilds the whole
 * string and announces it. A direct setFormatedText() changes the string alone, so emailList()
 * still reports the entries and the next rebuild() overwrites that text.
 */
#include "invite/invitationtextareaimpl.h"

#include "im/mailaddress.h"

invitationTextAreaImpl::invitationTextAreaImpl(QObject* parent) : QObject(parent) {}

invitationTextAreaImpl::~invitationTextAreaImpl() = default;

void invitationTextAreaImpl::setFormatedText(const QString& text) {
    m_formatedText = text;
    emit formatedTextChanged(m_formatedText);
}

bool invitationTextAreaImpl::isValidEmail(const QString& emailAddr) const {
    return invitemail::isMailAddress(emailAddr);
}

bool invitationTextAreaImpl::insertInviInfo(const QString& strNewInfo) {
    if (!isValidEmail(strNewInfo)) return false;
    const QString name = strNewInfo.left(strNewInfo.indexOf(QLatin1Char('@')));
    m_entries.append({name + QLatin1Char('<') + strNewInfo + QStringLiteral(">;"), strNewInfo});
    rebuild();
    return true;
}

bool invitationTextAreaImpl::deleteInviInfo(const QString& strDelInfo) {
    for (int i = 0; i < m_entries.size(); ++i) {
        // The match is exact and includes the closing ">;", so a bare address removes nothing.
        if (m_entries[i].displayText == strDelInfo) {
            m_entries.removeAt(i);
            rebuild();
            return true;
        }
    }
    return false;
}

bool invitationTextAreaImpl::removeLastDisplayText() {
    if (m_entries.isEmpty()) return false;
    m_entries.removeLast();
    rebuild();
    return true;
}

QStringList invitationTextAreaImpl::emailList() const {
    QStringList list;
    for (const InviInfo& entry : m_entries) list << entry.email;
    return list;
}

void invitationTextAreaImpl::rebuild() {
    QString text;
    for (const InviInfo& entry : m_entries) text += entry.displayText;
    setFormatedText(text);
}
