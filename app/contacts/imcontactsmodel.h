// ImContactsModel: a list model of QML type ImContactsModel holding contacts;
// the model owns its rows.
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>
#include <QList>

class ImContactsModelData;

class ImContactsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { DataRole = Qt::UserRole + 1 };

    explicit ImContactsModel(QObject* parent = nullptr);
    ~ImContactsModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    void clear();
    // Appends a copy of the row.
    void append(const ImContactsModelData& row);
    const ImContactsModelData* at(int row) const { return m_rows.value(row); }

private:
    QList<ImContactsModelData*> m_rows;
};
