// ScheduleMeetingInfoModel: a list model of QML type ScheduleMeetingInfoModel; empty until the meetings-home issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>

class ScheduleMeetingInfoModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ScheduleMeetingInfoModel(QObject* parent = nullptr);
    ~ScheduleMeetingInfoModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
