// AttendeesListModel: a list model of QML type AttendeesListModel; empty until the meetings-home issue fills it.
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>

class AttendeesListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit AttendeesListModel(QObject* parent = nullptr);
    ~AttendeesListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
