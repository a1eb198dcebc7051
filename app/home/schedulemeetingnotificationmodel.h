// ScheduleMeetingNotificationModel: a list model of QML type ScheduleMeetingNotificationModel; empty until the
// meetings-home issue fills it.
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>

class ScheduleMeetingNotificationModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ScheduleMeetingNotificationModel(QObject* parent = nullptr);
    ~ScheduleMeetingNotificationModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
