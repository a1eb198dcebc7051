// DevInfoModel: the rows of a device list of the audio page: a name and a
// type (-1 for the PC's own devices, the device kind for a Bramble device's).
// Roles 257 "name" and 258 "type". The model owns its rows.
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <memory>
#include <vector>

struct DevInfoItem {
    QString name;
    int type = -1;
};

class DevInfoModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { NameRole = 257, TypeRole = 258 };

    explicit DevInfoModel(QObject* parent = nullptr);
    ~DevInfoModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_rows.size()); }
    void append(const DevInfoItem& item);
    void prepend(const DevInfoItem& item);
    void clear();
    // The row's record; null outside 0..count-1.
    const DevInfoItem* item(int row) const;

private:
    std::vector<std::unique_ptr<DevInfoItem>> m_rows;
};
