/*
 * Holds the data of one voting topic as a QObject whose setters announce changes, and lets such
 * objects be copied and assigned. The fields sit in a private record; the options sit in a model
 * that each detail creates for itself and keeps for life. Options are exchanged by copying rows
 * between models, never by handing over a model pointer. Copy construction fills the record
 * directly, while assignment goes through the setters and so emits their signals.
 */
#include "rest/votingdetail.h"

// The copy constructor of VotingDetail relies on the implicit copy of this class. That copy
// duplicates the optionModel address too, so the new detail must replace it.
class VotingDetailPrivate {
public:
    // The starting values count as already set: setVotingTopicId(0) on a new detail emits nothing.
    int votingTopicId = 0;
    QString votingTopicName;
    QString createEmail;
    QString createUserName;
    QDateTime createTime;
    VotingDetail::VotingStatus votingStatus = VotingDetail::VS_NOTVOTING;
    int optionCount = 0;
    int totalVotingUserNum = 0;
    // Deleted by QObject as a child, which is why no destructor here frees it.
    VotingOptionModel* optionModel = nullptr;  // a child of the detail
};

namespace {

// The signal argument types, by the names the signals declare them with.
void RegisterTypes() {
    static const bool registered = [] {
        qRegisterMetaType<VotingDetail::VotingStatus>("VotingDetail::VotingStatus");
        qRegisterMetaType<VotingOptionModel*>("VotingOptionModel*");
        return true;
    }();
    (void)registered;
}

}  // namespace

VotingDetail::VotingDetail(QObject* parent) : QObject(parent), m_d(std::make_unique<VotingDetailPrivate>()) {
    RegisterTypes();
    m_d->optionModel = new VotingOptionModel(this);
}

// The copy gets no parent, whatever the parent of other is, so its lifetime is up to whoever makes
// it.
VotingDetail::VotingDetail(const VotingDetail& other)
    : QObject(nullptr), m_d(std::make_unique<VotingDetailPrivate>(*other.m_d)) {
    RegisterTypes();
    // Must come before any use of the model: until now the pointer still refers to the model of
    // other, and clearing it would wipe the source.
    m_d->optionModel = new VotingOptionModel(this);
    m_d->optionModel->clearModelData();
    m_d->optionModel->addModelData(other.m_d->optionModel->optionModelData());
}

// Signals go out one field at a time and only for fields that differ. A slot connected directly to
// votingTopicIdChanged can thus see the new id next to the old name. Parent and connections stay
// as they were.
VotingDetail& VotingDetail::operator=(const VotingDetail& other) {
    if (this == &other) return *this;
    setVotingTopicId(other.votingTopicId());
    setVotingTopicName(other.votingTopicName());
    setCreateEmail(other.createEmail());
    setCreateUserName(other.createUserName());
    setCreateTime(other.createTime());
    setVotingStatus(other.votingStatus());
    setOptionCount(other.optionCount());
    setTotalVotingUserNum(other.totalVotingUserNum());
    setOptionModel(other.optionModel());
    return *this;
}

// Defined here because the unique_ptr needs the complete VotingDetailPrivate to delete it.
VotingDetail::~VotingDetail() = default;

int VotingDetail::votingTopicId() const { return m_d->votingTopicId; }
// The reference points into the private record, so it lasts no longer than the detail and shows
// later changes.
const QString& VotingDetail::votingTopicName() const { return m_d->votingTopicName; }
const QString& VotingDetail::createEmail() const { return m_d->createEmail; }
const QString& VotingDetail::createUserName() const { return m_d->createUserName; }
QDateTime VotingDetail::createTime() const { return m_d->createTime; }
VotingDetail::VotingStatus VotingDetail::votingStatus() const { return m_d->votingStatus; }
int VotingDetail::optionCount() const { return m_d->optionCount; }
int VotingDetail::totalVotingUserNum() const { return m_d->totalVotingUserNum; }
// Returns the same pointer for the whole life of the detail, as setOptionModel replaces the rows
// and not the model.
VotingOptionModel* VotingDetail::optionModel() const { return m_d->optionModel; }

// The pattern of the plain setters: an equal value returns early, which keeps two objects bound to
// each other from signalling forever, and the value is stored before the signal so that a slot
// reading it back gets the new one.
void VotingDetail::setVotingTopicId(int votingTopicId) {
    if (m_d->votingTopicId == votingTopicId) return;
    m_d->votingTopicId = votingTopicId;
    emit votingTopicIdChanged(votingTopicId);
}

void VotingDetail::setVotingTopicName(const QString& votingTopicName) {
    if (m_d->votingTopicName == votingTopicName) return;
    m_d->votingTopicName = votingTopicName;
    emit votingTopicNameChanged(votingTopicName);
}

void VotingDetail::setCreateEmail(const QString& createEmail) {
    if (m_d->createEmail == createEmail) return;
    m_d->createEmail = createEmail;
    emit createEmailChanged(createEmail);
}

void VotingDetail::setCreateUserName(const QString& createUserName) {
    if (m_d->createUserName == createUserName) return;
    m_d->createUserName = createUserName;
    emit createUserNameChanged(createUserName);
}

void VotingDetail::setCreateTime(QDateTime createTime) {
    // QDateTime compares moments, so 12:00 UTC and 14:00 at UTC+2 are equal; the stored value then
    // keeps its old time zone and no signal is sent.
    if (m_d->createTime == createTime) return;
    m_d->createTime = createTime;
    emit createTimeChanged(createTime);
}

void VotingDetail::setVotingStatus(VotingStatus votingStatus) {
    if (m_d->votingStatus == votingStatus) return;
    m_d->votingStatus = votingStatus;
    emit votingStatusChanged(votingStatus);
}

void VotingDetail::setOptionCount(int optionCount) {
    if (m_d->optionCount == optionCount) return;
    m_d->optionCount = optionCount;
    emit optionCountChanged(optionCount);
}

void VotingDetail::setTotalVotingUserNum(int totalVotingUserNum) {
    if (m_d->totalVotingUserNum == totalVotingUserNum) return;
    m_d->totalVotingUserNum = totalVotingUserNum;
    emit totalVotingUserNumChanged(totalVotingUserNum);
}

// Copies the rows and leaves model with its caller. The signal carries this detail's own model and
// is sent even if the new rows equal the old ones.
void VotingDetail::setOptionModel(VotingOptionModel* model) {
    // Passing the detail's own model has to stop here, since the clear below would empty the
    // source before it is copied. A null model keeps the current options.
    if (model == nullptr || model == m_d->optionModel) return;
    m_d->optionModel->clearModelData();
    m_d->optionModel->addModelData(model->optionModelData());
    emit optionModelChanged(m_d->optionModel);
}
