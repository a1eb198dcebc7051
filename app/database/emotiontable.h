// EmotionTable: the chat emoticons of a group (table emotion), cached per
// group; the map only grows.
//
// Thread: the UI thread.
#pragma once

#include <QList>
#include <QMap>
#include <QString>

struct EmotionInfo {
    int id = 0;
    QString groupname;
    QString qrc_path;
    QString tooltip;
};

class EmotionTable {
public:
    static EmotionTable* getInstance();

    // The group's emoticons by sort order; from the cache unless reload.
    bool loadGroup(const QString& groupname, QList<EmotionInfo>& out, bool reload);
    bool findEmotion(const QString& groupname, int id, EmotionInfo& out, bool reload);
    // Statements run so far (tests check that the cache answers).
    int queryCount() const { return m_queries; }

private:
    EmotionTable() = default;
    QMap<QString, QList<EmotionInfo>> m_groups;
    int m_queries = 0;
};
