// InviterListModel: a list model of QML type InviterListModel; empty until the meetings-home issue fills it.
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>

class InviterListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit InviterListModel(QObject* parent = nullptr);
    ~InviterListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
