#include "home/vlsearchhistoricalimpl.h"

#include <QDebug>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include "home/vlsearchhistoricalmodel.h"
#include "shell/appservices.h"
#include "shell/logcategories.h"
#include "shell/loginusermgr.h"

namespace {

const char kRecordKey[] = "record";

quint64 currentUserId() {
    LoginUserMgr* mgr = LoginUserMgr::getInstance();
    if (mgr == nullptr || mgr->loginUser() == nullptr) return 0;
    return mgr->loginUser()->userId();
}

// A record as read back: a hand-edited value such as "a, b" without quotes
// comes back from QSettings as a list; keep it as the text it was.
QString recordText(const QVariant& value) {
    if (value.type() == QVariant::StringList) return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

}  // namespace

class VlSearchHistoricalImplPrivate {
public:
    explicit VlSearchHistoricalImplPrivate(VlSearchHistoricalImpl* owner)
        : owner(owner),
          model(new VlSearchHistoricalModel(owner)),
          path(AppServices::dataDirectory() + QStringLiteral("/searchHistorical.ini")) {}

    bool load() {
        model->clear();
        const QString group = VlSearchHistoricalImpl::groupName(currentUserId());
        QSettings settings(path, QSettings::IniFormat);
        const int size = settings.beginReadArray(group);
        // The file may have been edited by hand: never more rows than the
        // history keeps.
        const int rows = qBound(0, size, VlSearchHistoricalImpl::kMaxRecords);
        for (int i = 0; i < rows; ++i) {
            settings.setArrayIndex(i);
            model->append(recordText(settings.value(QLatin1String(kRecordKey))));
        }
        settings.endArray();
        if (size > rows) qCDebug(lcHome) << "VlSearchHistoricalImplPrivate::load::size= " << size;
        return true;
    }

    void add(const QString& key) {
        const int row = model->indexOf(key);
        if (row >= 0)
            model->removeAt(row);
        else if (model->rowCount() > VlSearchHistoricalImpl::kMaxRecords - 1)
            model->removeAt(model->rowCount() - 1);
        model->prepend(key);
        save();
    }

    void save() {
        const QString group = VlSearchHistoricalImpl::groupName(currentUserId());
        QSettings settings(path, QSettings::IniFormat);
        settings.remove(group);
        settings.beginWriteArray(group);
        const QStringList texts = model->texts();
        for (int i = 0; i < texts.size(); ++i) {
            settings.setArrayIndex(i);
            settings.setValue(QLatin1String(kRecordKey), texts.at(i));
        }
        settings.endArray();
        settings.sync();
        if (settings.status() != QSettings::NoError) qCDebug(lcHome) << "VlSearchHistoricalImplPrivate::save::failed";
    }

    void removeGroup() {
        QSettings settings(path, QSettings::IniFormat);
        settings.remove(VlSearchHistoricalImpl::groupName(currentUserId()));
        settings.sync();
    }

    VlSearchHistoricalImpl* owner;
    VlSearchHistoricalModel* model;  // child of the owner
    const QString path;
};

VlSearchHistoricalImpl::VlSearchHistoricalImpl(QObject* parent)
    : QObject(parent), d(new VlSearchHistoricalImplPrivate(this)) {}

VlSearchHistoricalImpl::~VlSearchHistoricalImpl() { delete d; }

VlSearchHistoricalModel* VlSearchHistoricalImpl::getSearchHistoricalModel() const { return d->model; }

bool VlSearchHistoricalImpl::load() { return d->load(); }

void VlSearchHistoricalImpl::addSearchHistorical(QString str) {
    if (str.isEmpty()) return;
    d->add(str);
}

void VlSearchHistoricalImpl::clearSearchHistorical() {
    d->model->clear();
    d->removeGroup();
}

void VlSearchHistoricalImpl::clearSearchHistoricalModelData() { d->model->clear(); }

QString VlSearchHistoricalImpl::filePath() const { return d->path; }

QString VlSearchHistoricalImpl::groupName(quint64 userId) { return QString::number(userId); }
