// VlMeetingListGroupModel: a list model of QML type VlMeetingListGroupModel; empty until the meetings-home issue fills
// it.
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>

class VlMeetingListGroupModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit VlMeetingListGroupModel(QObject* parent = nullptr);
    ~VlMeetingListGroupModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
