// PhoneCallCountryModelData: the object of QML type PhoneCallCountryModelData; no members until the meetings-home issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class PhoneCallCountryModelData : public QObject {
    Q_OBJECT
public:
    explicit PhoneCallCountryModelData(QObject* parent = nullptr);
    ~PhoneCallCountryModelData() override;
};
