// PollsListModel: a list model of QML type PollsListModel; empty until the in-meeting panels issue fills it.
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>

class PollsListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit PollsListModel(QObject* parent = nullptr);
    ~PollsListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
