// PollsOptionModel: a list model of QML type PollsOptionModel; empty until the in-meeting panels issue fills it.
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>

class PollsOptionModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit PollsOptionModel(QObject* parent = nullptr);
    ~PollsOptionModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
