// VlSearchHistoricalImpl: the logged-in user's recent searches (at most five,
// newest first), kept in "searchHistorical.ini" in the data folder: one
// QSettings array per user, named by the user id in decimal, each element
// one "record" text. Several users share the file; each touches only their
// own group. The user id is read at every load, save and clear (0 when
// nobody is logged in).
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QString>

class VlSearchHistoricalModel;
class VlSearchHistoricalImplPrivate;

class VlSearchHistoricalImpl : public QObject {
    Q_OBJECT
public:
    // The most texts the history keeps.
    static constexpr int kMaxRecords = 5;

    explicit VlSearchHistoricalImpl(QObject* parent = nullptr);
    ~VlSearchHistoricalImpl() override;

    Q_INVOKABLE VlSearchHistoricalModel* getSearchHistoricalModel() const;
    // Empties the model and refills it from the file; true.
    Q_INVOKABLE bool load();
    // Moves the text to the top (or puts it there, dropping the oldest when
    // the history is full) and saves. An empty text is not recorded.
    Q_INVOKABLE void addSearchHistorical(QString str);
    // Empties the model and removes the user's group from the file.
    Q_INVOKABLE void clearSearchHistorical();
    // Empties the model only.
    Q_INVOKABLE void clearSearchHistoricalModelData();

    QString filePath() const;
    // The file group of a user: the id in decimal, so that nothing in it can
    // reach another group or change the file's sections.
    static QString groupName(quint64 userId);

private:
    VlSearchHistoricalImplPrivate* d;
};
