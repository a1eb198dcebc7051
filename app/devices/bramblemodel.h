// BrambleModel: the list model of the user's Bramble devices, rows in display
// order (newest add time first once sorted), with an index from device id to
// row so the device manager changes or removes a row by its id. QML reads
// three roles; only the device manager writes.
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>
#include <QMap>
#include <QVector>

#include "devices/bramblemodeldata.h"

class BrambleModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles {
        BrambleIdRole = Qt::UserRole + 1,  // 257, int
        BrambleNameRole,                   // 258, QString
        BrambleStatusRole,                 // 259, int
    };

    explicit BrambleModel(QObject* parent = nullptr);
    ~BrambleModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Inserts a copy at the end and enters only its id into the index.
    void appendRow(const BrambleModelData& row);
    // One insertion of all rows at the end, then the index is rebuilt.
    void appendRows(const QVector<BrambleModelData>& rows);
    bool removeRowAt(int position);
    // True without change when the id is not listed.
    bool removeById(int id);
    // Sets role 257, 258 or 259 of the id's row; false when the id is not
    // listed.
    bool setDataById(int id, int role, const QVariant& value);
    // A state report: listed ids take the name and state (their add time
    // stays), others are skipped; then one dataChanged over all rows for
    // {258, 259}.
    void updateRows(const QVector<BrambleModelData>& rows);
    // Newest add time first, equal times by ascending id.
    void sortRows();
    void clearRows();
    void rebuildIndex();

    bool containsId(int id) const { return m_index.contains(id); }
    // A copy of the row at `position` (an empty row outside the rows).
    BrambleModelData rowAt(int position) const;

private:
    QVector<BrambleModelData> m_rows;
    QMap<int, int> m_index;
};
