// ImContactsModel: a list model of QML type ImContactsModel holding contacts
// (one row object per contact, owned by the model and freed with
// deleteLater, as QML may still hold it). Lookups by user id and by
// lower-cased e-mail go through tables rebuilt on removal and sorting; the
// sort (ASCII-initial names first, grouped by initial) is stable.
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QMap>
#include <QVariant>

class ImContactsModelData;

class ImContactsModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(int selectCount READ selectCount WRITE setSelectCount NOTIFY selectCountChanged)
public:
    enum Roles {
        UserIdRole = Qt::UserRole + 1,
        EmailRole,
        RemarkNameRole,
        FirstNameRole,
        LastNameRole,
        TimestampRole,
        FstateRole,
        UstateRole,
        CreateTimeRole,
        HeadColorRole,
        SelectedRole,
        GroupNameRole,
        InChatRole,
    };

    explicit ImContactsModel(QObject* parent = nullptr);
    ~ImContactsModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return m_count; }
    int selectCount() const { return m_selectCount; }
    void setCount(int v);
    void setSelectCount(int v);

    // Row object of the id (the last row entered under it), or null.
    Q_INVOKABLE ImContactsModelData* modelDataById(qulonglong nUserId) const;
    // First row whose id matches, or null (through a table, not a walk).
    Q_INVOKABLE ImContactsModelData* findModelDataById(qulonglong nUserId) const;

    // Appends a copy of contact as the new last row; never sorts.
    void appendContact(const ImContactsModelData* contact);
    // Appends copies of contacts (nulls skipped) as new last rows, in order,
    // announced as one insertion.
    void appendContacts(const QList<const ImContactsModelData*>& contacts);
    // When `rows` hold the same ids in the same order as this model, copies
    // each into its row in place and announces one change over all rows;
    // false (nothing changed) otherwise.
    bool refreshInPlace(const QList<const ImContactsModelData*>& rows);
    bool removeAt(int row);
    bool removeContact(qulonglong userId);
    bool removeContacts(const QList<ImContactsModelData*>& contacts);
    bool setDataById(qulonglong userId, int role, const QVariant& value);
    // Sets "selected" of the rows of the ids (unknown ids skipped); the
    // changed rows are announced as one range.
    void setSelectedByIds(const QList<qulonglong>& userIds, bool selected);
    void clear();
    void sortContacts();
    bool clearSelection();
    bool findContact(qulonglong userId, ImContactsModelData& out) const;
    bool containsUser(qulonglong userId) const;
    bool containsEmail(const QString& email) const;
    ImContactsModelData* modelDataByEmail(const QString& email) const;
    const QList<ImContactsModelData*>& dataList() const { return m_rows; }
    const ImContactsModelData* at(int row) const { return m_rows.value(row); }

    // Whether a goes before b in the contacts pages' order.
    static bool lessThan(const QString& a, const QString& b);

signals:
    void countChanged(int nCount);
    void selectCountChanged(int selectCount);
    void signalClear();

private:
    struct Entry {
        ImContactsModelData* row = nullptr;
        int index = -1;
    };
    void rebuildTables();
    void enter(ImContactsModelData* row, int index);
    void adjustSelection(bool from, bool to);

    QList<ImContactsModelData*> m_rows;
    QHash<qulonglong, Entry> m_byId;
    QHash<qulonglong, int> m_firstById;
    QHash<QString, Entry> m_byEmail;
    int m_count = 0;
    int m_selectCount = 0;
};
