// ChatsListModel: a list model of QML type ChatsListModel; empty until the contacts and chats issue fills it.
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>

class ChatsListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ChatsListModel(QObject* parent = nullptr);
    ~ChatsListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
