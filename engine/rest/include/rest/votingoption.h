// One answer option of a poll: a QObject used as a value (copied into Qt
// containers and across threads inside the poll actions' records). A copy is
// a new parentless object of the thread that makes it; one object is used by
// one thread at a time.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class VotingOptionPrivate;

class VotingOption : public QObject {
    Q_OBJECT
    Q_PROPERTY(int optionNum READ optionNum WRITE setOptionNum NOTIFY optionNumChanged)
    Q_PROPERTY(QString optionCotent READ optionCotent WRITE setOptionCotent NOTIFY optionCotentChanged)
    Q_PROPERTY(int votingUserNum READ votingUserNum WRITE setVotingUserNum NOTIFY votingUserNumChanged)
    Q_PROPERTY(
        VotingOption::VotingStatus votingStatus READ votingStatus WRITE setVotingStatus NOTIFY votingStatusChanged)
public:
    // Stored as the service sends it: a value other than these is kept.
    enum VotingStatus : int { VS_NOTVOTING = 1, VS_VOTED = 2 };
    Q_ENUM(VotingStatus)

    explicit VotingOption(QObject* parent = nullptr);
    // Copies the values without signals; the copy has no parent.
    VotingOption(const VotingOption& other);
    // Through the setters, so each changed value signals.
    VotingOption& operator=(const VotingOption& other);
    ~VotingOption() override;

    int optionNum() const;
    const QString& optionCotent() const;
    int votingUserNum() const;
    VotingStatus votingStatus() const;

    void setOptionNum(int optionNum);
    void setOptionCotent(const QString& optionCotent);
    void setVotingUserNum(int votingUserNum);
    void setVotingStatus(VotingStatus votingStatus);

signals:
    void optionNumChanged(int optionNum);
    void optionCotentChanged(QString optionCotent);
    void votingUserNumChanged(int votingUserNum);
    void votingStatusChanged(VotingOption::VotingStatus votingStatus);

private:
    std::unique_ptr<VotingOptionPrivate> m_d;
};
