// PhoneCallImpl: the call-in page's object: asks for the meeting's call-in
// numbers and turns the answer into a country list and one number list per
// country name. `loading` is true from the request to its answer.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>

class PhoneCallCountryModel;
class PhoneCallPhoneNumModel;
class PhoneCallImplPrivate;

class PhoneCallImpl : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY loadingChanged)
public:
    explicit PhoneCallImpl(QObject* parent = nullptr);
    ~PhoneCallImpl() override;

    bool loading() const;
    // Always emits.
    void setLoading(bool loading);

signals:
    void sigErrorMsg(QString errorMsg);
    void loadingChanged(bool loading);

public slots:
    void slotSettingPhoneListResult(int nResult, QVariant varInfo);

public:
    Q_INVOKABLE void loadMeetingPhone();
    Q_INVOKABLE PhoneCallCountryModel* countryModel() const;
    // Null when the country name has no numbers.
    Q_INVOKABLE PhoneCallPhoneNumModel* phoneModelByCountry(QString strCountry) const;

private:
    std::unique_ptr<PhoneCallImplPrivate> d;
};
