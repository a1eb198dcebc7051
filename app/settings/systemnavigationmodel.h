// SystemNavigationModel: a list model of QML type SystemNavigationModel; empty until the settings issue fills it.
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>

class SystemNavigationModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit SystemNavigationModel(QObject* parent = nullptr);
    ~SystemNavigationModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
