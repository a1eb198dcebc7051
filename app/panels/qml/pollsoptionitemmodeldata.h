// PollsOptionItemModelData: one option of a poll - its number, text, the
// poll's voters and this option's votes, whether the local user chose it
// (voteState 2) and whether it is ticked in the answer form. Every setter
// emits, also with an unchanged value.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QString>

class PollsOptionItemModelData : public QObject {
    Q_OBJECT
    Q_PROPERTY(int optionId READ optionId WRITE setOptionId NOTIFY optionIdChanged)
    Q_PROPERTY(QString optionContent READ optionContent WRITE setOptionContent NOTIFY optionContentChanged)
    Q_PROPERTY(int totalVotes READ totalVotes WRITE setTotalVotes NOTIFY totalVotesChanged)
    Q_PROPERTY(int curVotes READ curVotes WRITE setCurVotes NOTIFY curVotesChanged)
    Q_PROPERTY(bool select READ select WRITE setSelect NOTIFY selectChanged)
    Q_PROPERTY(int voteState READ voteState WRITE setVoteState NOTIFY voteStateChanged)
public:
    explicit PollsOptionItemModelData(QObject* parent = nullptr);
    // A copy without parent holding the values; no signal.
    PollsOptionItemModelData(const PollsOptionItemModelData& other);
    // Sets the values through the setters, each emitting.
    PollsOptionItemModelData& operator=(const PollsOptionItemModelData& other);
    ~PollsOptionItemModelData() override;

    int optionId() const { return m_optionId; }
    QString optionContent() const { return m_optionContent; }
    int totalVotes() const { return m_totalVotes; }
    int curVotes() const { return m_curVotes; }
    bool select() const { return m_select; }
    int voteState() const { return m_voteState; }

public slots:
    void setOptionId(int value);
    void setOptionContent(const QString& value);
    void setTotalVotes(int value);
    void setCurVotes(int value);
    void setSelect(bool value);
    void setVoteState(int value);

signals:
    void optionIdChanged(int id);
    void optionContentChanged(QString content);
    void totalVotesChanged(int votes);
    void curVotesChanged(int votes);
    void selectChanged(bool sel);
    void voteStateChanged(int state);

private:
    int m_optionId = 0;
    QString m_optionContent;
    int m_totalVotes = 0;
    int m_curVotes = 0;
    bool m_select = false;
    int m_voteState = 0;
};
