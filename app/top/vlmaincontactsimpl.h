// VlMainContactsImpl: kept for the contacts page; nothing creates it.
#pragma once

#include <QObject>

class VlMainContactsImpl : public QObject {
    Q_OBJECT
public:
    explicit VlMainContactsImpl(QObject* parent = nullptr);
    ~VlMainContactsImpl() override;
};
