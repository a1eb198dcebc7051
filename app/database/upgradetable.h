// UpgradeTable: the upgrade prompt's state in table "upgrade" of the shipped
// database's copy. Stateless: every operation is one statement on the single
// row the file holds; with no row, writes change nothing and reads leave out
// as it was.
//
// Thread: the UI thread.
#pragma once

#include <QString>

class UpgradeTable {
public:
    static UpgradeTable* getInstance();

    bool setPromptUpgrade(bool flag);
    bool promptUpgrade(bool& out);
    bool setLastVersion(const QString& version);
    bool lastVersion(QString& out);
    bool setLastNoPromptVersion(const QString& version);
    bool lastNoPromptVersion(QString& out);

private:
    UpgradeTable() = default;
};
