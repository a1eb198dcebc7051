// BrambleModel: a list model of QML type BrambleModel; empty until the device management issue fills it.
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>

class BrambleModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit BrambleModel(QObject* parent = nullptr);
    ~BrambleModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
