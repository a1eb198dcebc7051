// ChatsOpenListModel: a list model of QML type ChatsOpenListModel; empty until the contacts and chats issue fills it.
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>

class ChatsOpenListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ChatsOpenListModel(QObject* parent = nullptr);
    ~ChatsOpenListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
