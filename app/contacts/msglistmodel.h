// MsgListModel: a list model of QML type MsgListModel; empty until the contacts and chats issue fills it.
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>

class MsgListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit MsgListModel(QObject* parent = nullptr);
    ~MsgListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
