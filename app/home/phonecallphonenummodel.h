// PhoneCallPhoneNumModel: a list model of QML type PhoneCallPhoneNumModel; empty until the meetings-home issue fills
// it.
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>

class PhoneCallPhoneNumModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit PhoneCallPhoneNumModel(QObject* parent = nullptr);
    ~PhoneCallPhoneNumModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
