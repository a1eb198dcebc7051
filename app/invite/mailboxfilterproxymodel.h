// MailboxFilterProxyModel: the known addresses that contain the typed text,
// taken as a fixed string in any case ("." is only a dot).
//
// Thread: the UI thread.
#pragma once

#include <QSortFilterProxyModel>

class MailboxFilterProxyModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit MailboxFilterProxyModel(QObject* parent = nullptr);

    // Filters by `text` (empty: every row).
    void setFilterText(const QString& text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString m_text;
};
