// VlSearchHistoricalModel: a list model of QML type VlSearchHistoricalModel; empty until the meetings-home issue fills
// it.
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>

class VlSearchHistoricalModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit VlSearchHistoricalModel(QObject* parent = nullptr);
    ~VlSearchHistoricalModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
