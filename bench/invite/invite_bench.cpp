// The address completion's filter against a stock QSortFilterProxyModel
// (fixed string, any case) on the same 10,000 known addresses: one keystroke
// is one new filter text (goal: <= 1.5x). Picking all of 5,000 contacts
// against appending as many rows to a bare QStandardItemModel, one setData
// each (goal: <= 2x). Each pair runs in turn, round after round, and the
// medians are compared.
//
// Own main: the models need a QCoreApplication.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "contacts/imcontactsmodel.h"
#include "contacts/imcontactsmodeldata.h"
#include "contacts/invitebycontactsimpl.h"
#include "invite/mailboxfilterproxymodel.h"

namespace {

constexpr int kAddresses = 10000;
constexpr int kRounds = 31;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStandardItemModel model;
    for (int i = 0; i < kAddresses; ++i)
        model.appendRow(new QStandardItem(QStringLiteral("user%1.name@host%2.example.org").arg(i).arg(i % 97)));

    MailboxFilterProxyModel ours;
    ours.setSourceModel(&model);
    QSortFilterProxyModel stock;
    stock.setSourceModel(&model);
    stock.setFilterKeyColumn(0);
    stock.setFilterCaseSensitivity(Qt::CaseInsensitive);

    // Keystrokes of a typed address: each prefix is one filter text.
    const QString typed = QStringLiteral("User12.Na");
    std::vector<double> oursMs;
    std::vector<double> stockMs;
    QElapsedTimer timer;
    int rows = 0;
    for (int round = 0; round < kRounds; ++round) {
        timer.start();
        for (int n = 1; n <= typed.size(); ++n) {
            ours.setFilterText(typed.left(n));
            rows += ours.rowCount();
        }
        ours.setFilterText(QString());
        oursMs.push_back(timer.nsecsElapsed() / 1e6 / typed.size());

        timer.start();
        for (int n = 1; n <= typed.size(); ++n) {
            stock.setFilterFixedString(typed.left(n));
            rows += stock.rowCount();
        }
        stock.setFilterFixedString(QString());
        stockMs.push_back(timer.nsecsElapsed() / 1e6 / typed.size());
    }
    const double a = median(oursMs);
    const double b = median(stockMs);
    std::printf("\n%-44s %12s %12s %8s %6s\n", "invitations", "ours (ms)", "stock (ms)", "ratio", "goal");
    std::printf("%-44s %12.3f %12.3f %7.2fx %5.1fx\n", "one keystroke (filter by the typed text)", a, b, a / b, 1.5);

    constexpr int kContacts = 5000;
    ImContactsModel all;
    for (int i = 1; i <= kContacts; ++i) {
        ImContactsModelData row;
        row.setUserId(static_cast<qulonglong>(i));
        row.setRemarkName(QStringLiteral("Person %1").arg(i));
        row.setEmail(QStringLiteral("p%1@demo.test").arg(i));
        all.appendContact(&row);
    }
    InviteByContactsImpl page;
    page.setAllContactsModel(&all);
    std::vector<double> pickMs;
    std::vector<double> bareMs;
    for (int round = 0; round < 11; ++round) {
        timer.start();
        page.selectAllContacts(false);
        pickMs.push_back(timer.nsecsElapsed() / 1e6);
        rows += page.selectContactsModel()->rowCount();
        page.cancelAllSelectContacts(false);

        QStandardItemModel bare;
        timer.start();
        for (int i = 1; i <= kContacts; ++i) {
            bare.appendRow(new QStandardItem);
            bare.setData(bare.index(i - 1, 0), QStringLiteral("p%1@demo.test").arg(i));
        }
        bareMs.push_back(timer.nsecsElapsed() / 1e6);
        rows += bare.rowCount();
    }
    const double c = median(pickMs);
    const double e = median(bareMs);
    std::printf("%-44s %12.3f %12.3f %7.2fx %5.1fx\n", "pick all of 5000 contacts (vs bare appends)", c, e, c / e, 2.0);
    std::printf("(rows seen: %d)\n", rows);
    return 0;
}
