/*
 * Requests the call-in numbers and turns the answer into models for the page. loadMeetingPhone()
 * raises the loading flag and starts the request; the result signal leads to
 * slotSettingPhoneListResult(), which rebuilds the lists and lowers the flag. The country rows and
 * the number lists are linked by country name, which is the key for phoneModelByCountry().
 */
#include "settings/phonecallimpl.h"

#include <QMap>

#include "im/homerestenv.h"
#include "settings/phonecallcountrymodel.h"
#include "settings/phonecallphonenummodel.h"
#include "settings/vlsettingphonelisthttp.h"
#include "shell/uithread.h"
#include "shell/vlerrormessage.h"

class PhoneCallImplPrivate {
public:
    explicit PhoneCallImplPrivate(PhoneCallImpl* owner)
        : q(owner), http(new VlSettingPhoneListHttp), countries(new PhoneCallCountryModel(owner)) {
        // From now on the collector owns it; it is marked when the page goes.
        HomeRestEnv::addGcData(http);
    }

    PhoneCallImpl* q;
    VlSettingPhoneListHttp* http;
    PhoneCallCountryModel* countries;
    QMap<QString, PhoneCallPhoneNumModel*> numbers;
    bool loading = false;
    QMetaObject::Connection resultConnection;
};

PhoneCallImpl::PhoneCallImpl(QObject* parent) : QObject(parent), d(std::make_unique<PhoneCallImplPrivate>(this)) {
    d->resultConnection = connect(d->http, &VlSettingPhoneListHttp::sigSettingPhoneListHttpResult, this,
                                  &PhoneCallImpl::slotSettingPhoneListResult);
}

PhoneCallImpl::~PhoneCallImpl() {
    // The request object is not deleted here and can outlive the page, so the link is cut before
    // it is marked.
    disconnect(d->resultConnection);
    d->http->setNeedDelete(true);
}

bool PhoneCallImpl::loading() const { return d->loading; }

void PhoneCallImpl::setLoading(bool loading) {
    d->loading = loading;
    emit loadingChanged(loading);
}

void PhoneCallImpl::loadMeetingPhone() {
    if (d->http == nullptr) return;
    // Raised before the request, so that whatever lowers the flag comes after it.
    setLoading(true);
    // No answer will come without a REST pool: the page does not stay busy.
    if (!d->http->request()) setLoading(false);
}

PhoneCallCountryModel* PhoneCallImpl::countryModel() const { return d->countries; }

PhoneCallPhoneNumModel* PhoneCallImpl::phoneModelByCountry(QString strCountry) const {
    return d->numbers.value(strCountry, nullptr);
}

void PhoneCallImpl::slotSettingPhoneListResult(int nResult, QVariant varInfo) {
    VL_ASSERT_UI_THREAD();
    // An error leaves the lists of the last good answer in place.
    if (nResult != 0) {
        emit sigErrorMsg(VLErrorMessage::WebServiceResultToMsg(nResult));
    } else {
        const SettingPhoneListHttpApiResponse answer = varInfo.value<SettingPhoneListHttpApiResponse>();
        d->countries->clear();
        // The cleared models stay children of this object: a view may still hold one.
        for (PhoneCallPhoneNumModel* model : d->numbers) model->clear();
        d->numbers.clear();
        for (const SettingPhoneListItem& entry : answer.countries) {
            PhoneCallCountryModelData country;
            country.setCountryCode(QString::fromStdString(entry.country_code));
            country.setCountryName(QString::fromStdString(entry.country_name));
            for (const std::string& number : entry.phone_num_list) {
                // The reference points into the map: a new key starts as null and the next line
                // fills it in place. Two entries with the same name share one number list but get
                // two country rows. An entry without numbers never reaches this line and so adds
                // no list.
                PhoneCallPhoneNumModel*& model = d->numbers[country.countryName()];
                if (model == nullptr) model = new PhoneCallPhoneNumModel(this);
                model->append(QString::fromStdString(number));
            }
            d->countries->append(country);
        }
    }
    // Runs for success and error alike, so the page does not stay busy.
    setLoading(false);
}
