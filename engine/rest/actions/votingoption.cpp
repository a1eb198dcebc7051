/*
 * Holds one numbered option with its text, a user count and a status, as a QObject whose values
 * live in a private struct. Each setter returns early on an equal value and otherwise stores first
 * and signals second, so a slot that calls the getter sees the new value. Assignment goes through
 * these setters, while copy construction duplicates the struct and signals nothing.
 */
#include "rest/votingoption.h"

class VotingOptionPrivate {
public:
    int optionNum = 0;
    QString optionCotent;
    int votingUserNum = 0;
    VotingOption::VotingStatus votingStatus = VotingOption::VS_NOTVOTING;
};

VotingOption::VotingOption(QObject* parent) : QObject(parent), m_d(std::make_unique<VotingOptionPrivate>()) {
    // The static runs the registration once per process; queued signal connections need the enum
    // known by this name.
    static const int registered = qRegisterMetaType<VotingOption::VotingStatus>("VotingOption::VotingStatus");
    (void)registered;
}

// QObject cannot be copied, so the copy starts with no parent and no connections.
VotingOption::VotingOption(const VotingOption& other)
    : QObject(nullptr), m_d(std::make_unique<VotingOptionPrivate>(*other.m_d)) {}

VotingOption& VotingOption::operator=(const VotingOption& other) {
    if (this == &other) return *this;
    // The signals fire one at a time: a slot on optionNumChanged still reads the old text.
    setOptionNum(other.optionNum());
    setOptionCotent(other.optionCotent());
    setVotingUserNum(other.votingUserNum());
    setVotingStatus(other.votingStatus());
    return *this;
}

VotingOption::~VotingOption() = default;

int VotingOption::optionNum() const { return m_d->optionNum; }
const QString& VotingOption::optionCotent() const { return m_d->optionCotent; }
int VotingOption::votingUserNum() const { return m_d->votingUserNum; }
VotingOption::VotingStatus VotingOption::votingStatus() const { return m_d->votingStatus; }

void VotingOption::setOptionNum(int optionNum) {
    if (m_d->optionNum == optionNum) return;
    m_d->optionNum = optionNum;
    emit optionNumChanged(optionNum);
}

void VotingOption::setOptionCotent(const QString& optionCotent) {
    if (m_d->optionCotent == optionCotent) return;
    m_d->optionCotent = optionCotent;
    emit optionCotentChanged(optionCotent);
}

void VotingOption::setVotingUserNum(int votingUserNum) {
    if (m_d->votingUserNum == votingUserNum) return;
    m_d->votingUserNum = votingUserNum;
    emit votingUserNumChanged(votingUserNum);
}

void VotingOption::setVotingStatus(VotingStatus votingStatus) {
    if (m_d->votingStatus == votingStatus) return;
    m_d->votingStatus = votingStatus;
    emit votingStatusChanged(votingStatus);
}
