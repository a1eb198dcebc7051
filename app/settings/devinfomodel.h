// DevInfoModel: a list model of QML type DevInfoModel; empty until the settings issue fills it.
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>

class DevInfoModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit DevInfoModel(QObject* parent = nullptr);
    ~DevInfoModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
