// PollsImpl: the client side of in-meeting polls, published to QML as
// "O_PollsImpl". It sends the poll requests of the user-centre REST service
// (launch, answer, list, detail) on the REST pool, turns their replies into
// rows of its list model and the rows' option models, keeps `loading` (some
// request is still out) and `noPollCount` (listed polls the local user has
// not answered), and announces a launched poll to the room (message 6529).
//
// Thread: the UI thread; replies come back as queued signals.
#pragma once

#include <QObject>
#include <QVariant>
#include <memory>

class PollsImplPrivate;
class PollsLaunchModel;
class PollsListModel;

class PollsImpl : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY loadingChanged)
    Q_PROPERTY(int noPollCount READ noPollCount WRITE setNoPollCount NOTIFY noPollCountChanged)
public:
    static PollsImpl* createInstance();
    static PollsImpl* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    explicit PollsImpl(QObject* parent = nullptr);
    ~PollsImpl() override;

    bool loading() const;
    // Stores and emits, also with an unchanged value.
    void setLoading(bool loading);
    int noPollCount() const;
    void setNoPollCount(int count);

    Q_INVOKABLE PollsListModel* pollsListModel() const;
    Q_INVOKABLE PollsLaunchModel* pollLaunchModel() const;
    // The requests below are sent only while in a meeting; each returns true.
    Q_INVOKABLE bool loadPollsList();
    // Empties the launch form and gives it four empty options.
    Q_INVOKABLE bool loadPollLaunch();
    Q_INVOKABLE bool launchPoll();
    Q_INVOKABLE bool loadPoll(int nId);
    Q_INVOKABLE bool polling(int id);
    Q_INVOKABLE bool loadPollResult(int id);

    // Appends a row carrying only the id, unless a row has it already.
    bool appendPoll(int id);

signals:
    void loadingChanged(bool loading);
    void launchPollResult(bool succ, int id);
    void pollingResult(bool succ, int id);
    void noPollCountChanged(int count);
    void pollsListLoadFinish();

public slots:
    void slotLaunchPollResult(int nResult, QVariant reqVar, QVariant respVar);
    void slotPollingResult(int nResult, QVariant reqVar, QVariant respVar);
    void slotPollListResult(int nResult, QVariant reqVar, QVariant respVar);
    void slotPollDetailResult(int nResult, QVariant reqVar, QVariant respVar);

private:
    std::unique_ptr<PollsImplPrivate> d;
};
