// One poll with its results and options: a QObject used as a value (copied
// into Qt containers and across threads inside the poll actions' records).
// It owns its option model, a child made with it that never changes; a copy
// is a new parentless object of the thread that makes it, with its own model.
// One object is used by one thread at a time.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <memory>

#include "rest/votingoptionmodel.h"

class VotingDetailPrivate;

class VotingDetail : public QObject {
    Q_OBJECT
    Q_PROPERTY(int votingTopicId READ votingTopicId WRITE setVotingTopicId NOTIFY votingTopicIdChanged)
    Q_PROPERTY(QString votingTopicName READ votingTopicName WRITE setVotingTopicName NOTIFY votingTopicNameChanged)
    Q_PROPERTY(QString createEmail READ createEmail WRITE setCreateEmail NOTIFY createEmailChanged)
    Q_PROPERTY(QString createUserName READ createUserName WRITE setCreateUserName NOTIFY createUserNameChanged)
    Q_PROPERTY(QDateTime createTime READ createTime WRITE setCreateTime NOTIFY createTimeChanged)
    Q_PROPERTY(
        VotingDetail::VotingStatus votingStatus READ votingStatus WRITE setVotingStatus NOTIFY votingStatusChanged)
    Q_PROPERTY(int optionCount READ optionCount WRITE setOptionCount NOTIFY optionCountChanged)
    Q_PROPERTY(
        int totalVotingUserNum READ totalVotingUserNum WRITE setTotalVotingUserNum NOTIFY totalVotingUserNumChanged)
    Q_PROPERTY(VotingOptionModel* optionModel READ optionModel WRITE setOptionModel NOTIFY optionModelChanged)
public:
    // Stored as the service sends it: a value other than these is kept.
    enum VotingStatus : int { VS_NOTVOTING = 1, VS_VOTED = 2 };
    Q_ENUM(VotingStatus)

    explicit VotingDetail(QObject* parent = nullptr);
    // Copies the values without signals and the option rows into its own model.
    VotingDetail(const VotingDetail& other);
    // Through the setters, so each changed value signals; the option rows are
    // copied into the own model.
    VotingDetail& operator=(const VotingDetail& other);
    ~VotingDetail() override;

    int votingTopicId() const;
    const QString& votingTopicName() const;
    const QString& createEmail() const;
    const QString& createUserName() const;
    QDateTime createTime() const;
    VotingStatus votingStatus() const;
    // The choice mode: 1 one option per voter, 2 several.
    int optionCount() const;
    int totalVotingUserNum() const;
    VotingOptionModel* optionModel() const;

    void setVotingTopicId(int votingTopicId);
    void setVotingTopicName(const QString& votingTopicName);
    void setCreateEmail(const QString& createEmail);
    void setCreateUserName(const QString& createUserName);
    void setCreateTime(QDateTime createTime);
    void setVotingStatus(VotingStatus votingStatus);
    void setOptionCount(int optionCount);
    void setTotalVotingUserNum(int totalVotingUserNum);
    // Copies the rows of `model` into the own model and signals; null or the
    // own model changes nothing. `model` stays with its owner.
    void setOptionModel(VotingOptionModel* model);

signals:
    void votingTopicIdChanged(int votingTopicId);
    void votingTopicNameChanged(QString votingTopicName);
    void createEmailChanged(QString createEmail);
    void createUserNameChanged(QString createUserName);
    void createTimeChanged(QDateTime createTime);
    void votingStatusChanged(VotingDetail::VotingStatus votingStatus);
    void optionCountChanged(int optionCount);
    void totalVotingUserNumChanged(int totalVotingUserNum);
    void optionModelChanged(VotingOptionModel* optionModel);

private:
    std::unique_ptr<VotingDetailPrivate> m_d;
};
