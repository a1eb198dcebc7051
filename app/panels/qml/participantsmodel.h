// ParticipantsModel: the participants of a meeting as a QML list model, one
// row per participant, keyed by user id (roles 257 to 267). The rows keep the
// order they were added in until sortParticipants orders them: the local user
// first, then by greater right, then by greater data state, then by name
// (names without Chinese characters first, each group by its pinyin bytes,
// empty names last).
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <cstdint>
#include <map>
#include <vector>

#include "panels/qml/participantsmodeldata.h"
#include "vlbasics/namesortkey.h"

class ParticipantsModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
public:
    enum Role {
        UserIdRole = Qt::UserRole + 1,  // 257
        DisplayNameRole,
        HeadColorRole,
        TerminalTypeRole,
        UserRightRole,
        DataStateRole,
        WbMarkRightRole,
        AudioStateRole,
        VideoStateRole,
        HasAudioDeviceRole,
        HasVideoDeviceRole,  // 267
    };

    explicit ParticipantsModel(QObject* parent = nullptr);
    ~ParticipantsModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return m_count; }
    void setCount(int count);

    // Appends a copy as the last row; the id then reaches the new row.
    bool addParticipant(const ParticipantsModelData& data);
    // False for a row outside the model / an unknown id.
    bool removeParticipantAt(int row);
    bool removeParticipant(qulonglong userId);
    // Sets all eleven values of the row (the user id too; the index keeps the
    // old id until the next removal or sort).
    bool updateParticipantAt(int row, const ParticipantsModelData& data);
    bool updateParticipant(const ParticipantsModelData& data);
    // Sets the one value the role names (257 to 267), converting the value;
    // another role sets nothing. dataChanged for that role in every found case.
    bool setParticipantData(qulonglong userId, int role, const QVariant& value);
    void clearParticipants();
    // Orders the rows (see above) and emits one dataChanged over all rows.
    void sortParticipants();

    // The two halves of sortParticipants, for measuring the sort alone: the
    // name keys of the rows in row order, and the sort with keys given.
    std::vector<NameSortKey> nameKeys() const;
    void sortRows(const std::vector<NameSortKey>& keys);

signals:
    void countChanged(int count);

private:
    void rebuildIndex();
    QVector<int> allRoles() const;

    std::vector<ParticipantsModelData> m_rows;
    std::map<qulonglong, int> m_index;
    int m_count = 0;
};
