/*
 * Lets QRegExpValidator judge the input and turns the verdict into a tool tip, hidden again as
 * soon as the input is acceptable or may still become so.
 */
#include "widgets/regexpvalidatorwithtips.h"

#include <QLineEdit>
#include <QToolTip>

RegExpValidatorWithTips::RegExpValidatorWithTips(const QRegExp& regexp, QObject* parent)
    : QRegExpValidator(regexp, parent) {}

void RegExpValidatorWithTips::setTips(const QString& tips) { m_tips = tips; }

QValidator::State RegExpValidatorWithTips::validate(QString& input, int& pos) const {
    const State state = QRegExpValidator::validate(input, pos);
    if (state != Invalid) {
        QToolTip::hideText();
        return state;
    }
    // With another kind of parent the input is still rejected, just without a tip.
    if (auto* edit = qobject_cast<QLineEdit*>(parent())) {
        QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), m_tips, edit);
    }
    return Invalid;
}
