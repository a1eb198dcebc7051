// ScheduleMeetingTimeModel: a list model of QML type ScheduleMeetingTimeModel; empty until the meetings-home issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>

class ScheduleMeetingTimeModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ScheduleMeetingTimeModel(QObject* parent = nullptr);
    ~ScheduleMeetingTimeModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
