// PollsLaunchModel: a list model of QML type PollsLaunchModel; empty until the in-meeting panels issue fills it.
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>

class PollsLaunchModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit PollsLaunchModel(QObject* parent = nullptr);
    ~PollsLaunchModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
