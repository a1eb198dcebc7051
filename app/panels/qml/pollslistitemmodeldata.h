// PollsListItemModelData: one poll as a row of the poll list - topic,
// launcher, time, answered or not (polled 1: not yet), single (optionCount 1)
// or multiple choice, the number of voters, and the poll's own option model.
// Every setter emits, also with an unchanged value.
//
// Thread: the UI thread.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include "panels/qml/pollsoptionmodel.h"

class PollsListItemModelData : public QObject {
    Q_OBJECT
    Q_PROPERTY(int pollId READ pollId WRITE setPollId NOTIFY pollIdChanged)
    Q_PROPERTY(QString theme READ theme WRITE setTheme NOTIFY themeChanged)
    Q_PROPERTY(QString launcherEmail READ launcherEmail WRITE setLauncherEmail NOTIFY launcherEmailChanged)
    Q_PROPERTY(QString launcher READ launcher WRITE setLauncher NOTIFY launcherChanged)
    Q_PROPERTY(QDateTime pollTime READ pollTime WRITE setPollTime NOTIFY pollTimeChanged)
    Q_PROPERTY(int polled READ polled WRITE setPolled NOTIFY polledChanged)
    Q_PROPERTY(int optionCount READ optionCount WRITE setOptionCount NOTIFY optionCountChanged)
    Q_PROPERTY(int totalVotes READ totalVotes WRITE setTotalVotes NOTIFY totalVotesChanged)
    Q_PROPERTY(int totalUserNum READ totalUserNum WRITE setTotalUserNum NOTIFY totalUserNumChanged)
    Q_PROPERTY(PollsOptionModel* optionModel READ optionModel WRITE setOptionModel NOTIFY optionModelChanged)
public:
    explicit PollsListItemModelData(QObject* parent = nullptr);
    // A copy without parent holding the values; no signal.
    PollsListItemModelData(const PollsListItemModelData& other);
    // Sets the values through the setters, each emitting.
    PollsListItemModelData& operator=(const PollsListItemModelData& other);
    ~PollsListItemModelData() override;

    int pollId() const { return m_pollId; }
    QString theme() const { return m_theme; }
    QString launcherEmail() const { return m_launcherEmail; }
    QString launcher() const { return m_launcher; }
    QDateTime pollTime() const { return m_pollTime; }
    int polled() const { return m_polled; }
    int optionCount() const { return m_optionCount; }
    int totalVotes() const { return m_totalVotes; }
    int totalUserNum() const { return m_totalUserNum; }
    PollsOptionModel* optionModel() const { return m_optionModel; }

public slots:
    void setPollId(int value);
    void setTheme(const QString& value);
    void setLauncherEmail(const QString& value);
    void setLauncher(const QString& value);
    void setPollTime(const QDateTime& value);
    void setPolled(int value);
    void setOptionCount(int value);
    void setTotalVotes(int value);
    void setTotalUserNum(int value);
    void setOptionModel(PollsOptionModel* value);

signals:
    void pollIdChanged(int id);
    void themeChanged(QString theme);
    void launcherEmailChanged(QString email);
    void launcherChanged(QString launcher);
    void pollTimeChanged(QDateTime time);
    void polledChanged(int polled);
    void optionCountChanged(int opCount);
    void totalVotesChanged(int tVotes);
    void optionModelChanged(PollsOptionModel* model);
    void totalUserNumChanged(int userNum);

private:
    int m_pollId = 0;
    QString m_theme;
    QString m_launcherEmail;
    QString m_launcher;
    QDateTime m_pollTime;
    int m_polled = 1;
    int m_optionCount = 1;
    int m_totalVotes = 0;
    int m_totalUserNum = 0;
    PollsOptionModel* m_optionModel = nullptr;
};
