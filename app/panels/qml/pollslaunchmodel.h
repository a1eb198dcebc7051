// PollsLaunchModel: the launch form of a poll - topic, single (pollType 1) or
// multiple choice (2), and the option rows being typed (roles 257 to 261),
// with the number of rows that have text. Every property setter emits, also
// with an unchanged value.
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

class PollsOptionItemModelData;

class PollsLaunchModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int pollType READ pollType WRITE setPollType NOTIFY pollTypeChanged)
    Q_PROPERTY(QString theme READ theme WRITE setTheme NOTIFY themeChanged)
    Q_PROPERTY(int haveContentCount READ haveContentCount WRITE setHaveContentCount NOTIFY haveContentCountChanged)
    Q_PROPERTY(QString launcher READ launcher WRITE setLauncher NOTIFY launcherChanged)
public:
    enum Role {
        OptionIdRole = Qt::UserRole + 1,  // 257
        OptionContentRole,
        TotalVotesRole,
        CurVotesRole,
        SelectRole,  // 261
    };

    explicit PollsLaunchModel(QObject* parent = nullptr);
    ~PollsLaunchModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE int count() const { return m_items.size(); }

    int pollType() const { return m_pollType; }
    QString theme() const { return m_theme; }
    int haveContentCount() const { return m_haveContentCount; }
    QString launcher() const { return m_launcher; }
    void setPollType(int type);
    void setTheme(const QString& theme);
    void setHaveContentCount(int count);
    void setLauncher(const QString& launcher);

    bool appendItem(const PollsOptionItemModelData& item);
    // No rows, haveContentCount 0, pollType 1, empty theme and launcher.
    void resetLaunch();
    // Appends the row objects (owned by the model) in row order.
    bool items(QList<PollsOptionItemModelData*>& out) const;
    // Stores the number of rows with text in haveContentCount.
    void countFilledOptions();

signals:
    void pollTypeChanged(int type);
    void themeChanged(QString theme);
    void haveContentCountChanged(int count);
    void launcherChanged(QString launcher);

private:
    QList<PollsOptionItemModelData*> m_items;
    int m_pollType = 1;
    QString m_theme;
    int m_haveContentCount = 0;
    QString m_launcher;
};
