/*
 * Filters rows on the display text of column 0; setFilterText() stores the text and has the rows
 * tested again.
 */
#include "invite/mailboxfilterproxymodel.h"

MailboxFilterProxyModel::MailboxFilterProxyModel(QObject* parent) : QSortFilterProxyModel(parent) {
    setFilterKeyColumn(0);
    setFilterCaseSensitivity(Qt::CaseInsensitive);
}

void MailboxFilterProxyModel::setFilterText(const QString& text) {
    m_text = text;
    invalidateFilter();
}

bool MailboxFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (m_text.isEmpty()) return true;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    // A row with children stays whatever its text, since dropping it would hide them too.
    if (sourceModel()->hasChildren(index)) return true;
    return index.data(Qt::DisplayRole).toString().contains(m_text, Qt::CaseInsensitive);
}
