// ParticipantsModel: a list model of QML type ParticipantsModel; empty until the in-meeting panels issue fills it.
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>

class ParticipantsModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ParticipantsModel(QObject* parent = nullptr);
    ~ParticipantsModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
