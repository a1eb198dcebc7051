/*
 * Holds the values of one poll and announces each change by signal. Setters store first and emit
 * afterwards, so a handler reading the getter sees the new value. The option model is held as a
 * plain pointer: copying or assigning a record shares it, and neither the setter nor the
 * destructor deletes it.
 */
#include "panels/qml/pollslistitemmodeldata.h"

#include <QDebug>

PollsListItemModelData::PollsListItemModelData(QObject* parent) : QObject(parent) {}

// QObject cannot be copied, so the base starts afresh without a parent, and connections of the
// source are not carried over. The copy points to the same option model as the source, and that
// pointer is good only as long as the model lives.
PollsListItemModelData::PollsListItemModelData(const PollsListItemModelData& other)
    : QObject(nullptr),
      m_pollId(other.m_pollId),
      m_theme(other.m_theme),
      m_launcherEmail(other.m_launcherEmail),
      m_launcher(other.m_launcher),
      m_pollTime(other.m_pollTime),
      m_polled(other.m_polled),
      m_optionCount(other.m_optionCount),
      m_totalVotes(other.m_totalVotes),
      m_totalUserNum(other.m_totalUserNum),
      m_optionModel(other.m_optionModel) {}

PollsListItemModelData& PollsListItemModelData::operator=(const PollsListItemModelData& other) {
    // Self-assignment returns before any setter runs, so it emits nothing.
    if (this == &other) return *this;
    // Values change one at a time, so a handler of an early signal still reads old values for the
    // later fields. The parent and connections of this object stay as they are.
    setPollId(other.m_pollId);
    setTheme(other.m_theme);
    setLauncherEmail(other.m_launcherEmail);
    setLauncher(other.m_launcher);
    setPollTime(other.m_pollTime);
    setPolled(other.m_polled);
    setOptionCount(other.m_optionCount);
    setTotalVotes(other.m_totalVotes);
    setOptionModel(other.m_optionModel);
    setTotalUserNum(other.m_totalUserNum);
    return *this;
}

PollsListItemModelData::~PollsListItemModelData() {}

void PollsListItemModelData::setPollId(int value) {
    m_pollId = value;
    emit pollIdChanged(value);
}

void PollsListItemModelData::setTheme(const QString& value) {
    m_theme = value;
    emit themeChanged(value);
}

void PollsListItemModelData::setLauncherEmail(const QString& value) {
    m_launcherEmail = value;
    emit launcherEmailChanged(value);
}

void PollsListItemModelData::setLauncher(const QString& value) {
    m_launcher = value;
    emit launcherChanged(value);
}

void PollsListItemModelData::setPollTime(const QDateTime& value) {
    m_pollTime = value;
    emit pollTimeChanged(value);
}

void PollsListItemModelData::setPolled(int value) {
    m_polled = value;
    emit polledChanged(value);
}

void PollsListItemModelData::setOptionCount(int value) {
    m_optionCount = value;
    emit optionCountChanged(value);
}

void PollsListItemModelData::setTotalVotes(int value) {
    m_totalVotes = value;
    emit totalVotesChanged(value);
}

void PollsListItemModelData::setTotalUserNum(int value) {
    m_totalUserNum = value;
    emit totalUserNumChanged(value);
}

void PollsListItemModelData::setOptionModel(PollsOptionModel* value) {
    // The previous model is merely let go; whoever owns it must delete it.
    m_optionModel = value;
    emit optionModelChanged(value);
}
