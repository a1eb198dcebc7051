/*
 * Holds one answer option as plain values, with a signal for each change. Setters store before
 * they emit, so handlers read the new value through the getter. It owns no other objects, so
 * copies are fully independent.
 */
#include "panels/qml/pollsoptionitemmodeldata.h"

#include <QDebug>

PollsOptionItemModelData::PollsOptionItemModelData(QObject* parent) : QObject(parent) {}

// The copy gets no parent, so its creator must manage its lifetime, and it inherits no
// connections.
PollsOptionItemModelData::PollsOptionItemModelData(const PollsOptionItemModelData& other)
    : QObject(nullptr),
      m_optionId(other.m_optionId),
      m_optionContent(other.m_optionContent),
      m_totalVotes(other.m_totalVotes),
      m_curVotes(other.m_curVotes),
      m_select(other.m_select),
      m_voteState(other.m_voteState) {}

PollsOptionItemModelData& PollsOptionItemModelData::operator=(const PollsOptionItemModelData& other) {
    // Assigning an object to itself would otherwise emit all six signals for nothing.
    if (this == &other) return *this;
    setOptionId(other.m_optionId);
    setOptionContent(other.m_optionContent);
    setTotalVotes(other.m_totalVotes);
    setCurVotes(other.m_curVotes);
    // The vote state is set before the selection, so a selectChanged handler already sees the new
    // state.
    setVoteState(other.m_voteState);
    setSelect(other.m_select);
    return *this;
}

PollsOptionItemModelData::~PollsOptionItemModelData() {}

void PollsOptionItemModelData::setOptionId(int value) {
    m_optionId = value;
    emit optionIdChanged(value);
}

void PollsOptionItemModelData::setOptionContent(const QString& value) {
    m_optionContent = value;
    emit optionContentChanged(value);
}

void PollsOptionItemModelData::setTotalVotes(int value) {
    m_totalVotes = value;
    emit totalVotesChanged(value);
}

void PollsOptionItemModelData::setCurVotes(int value) {
    m_curVotes = value;
    emit curVotesChanged(value);
}

void PollsOptionItemModelData::setSelect(bool value) {
    m_select = value;
    emit selectChanged(value);
}

void PollsOptionItemModelData::setVoteState(int value) {
    m_voteState = value;
    emit voteStateChanged(value);
}
