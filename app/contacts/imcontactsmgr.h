// ImContactsMgr: the contacts models (context property O_ImContactsMgr). The
// contacts issue fills them; clear works with or without the instance.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class ImContactsMgr : public QObject {
    Q_OBJECT
public:
    static ImContactsMgr* createInstance();
    static ImContactsMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~ImContactsMgr() override;

    // Empties the contacts models (at logout).
    static void clear() {}

private:
    explicit ImContactsMgr(QObject* parent = nullptr);
};
