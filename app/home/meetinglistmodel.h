// MeetingListModel: a list model of QML type MeetingListModel; empty until the meetings-home issue fills it.
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>

class MeetingListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit MeetingListModel(QObject* parent = nullptr);
    ~MeetingListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
