// Small items, cells and delegates of the list-view kit for the widget tests,
// and a catcher of the kit's debug lines.
#pragma once

#include <QLabel>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "widgets/vllistvidewdelegate.h"
#include "widgets/vllistviewdata.h"

namespace listkit {

// An item with a key and a rank; `alive` (when given) is cleared when it is
// deleted, so a test sees whether the kit freed it.
class RankItem : public VLListViewData {
public:
    RankItem(QString key, int rank, bool* alive = nullptr) : m_key(std::move(key)), m_rank(rank), m_alive(alive) {
        if (m_alive) *m_alive = true;
    }
    ~RankItem() override {
        if (m_alive) *m_alive = false;
    }
    QString key() const override { return m_key; }
    bool lessThan(VLListViewData* other) override {
        if (comparator) return comparator(this, other);
        return m_rank < static_cast<RankItem*>(other)->m_rank;
    }
    int rank() const { return m_rank; }

    // Replaces the order of every RankItem (tests of odd comparators).
    static std::function<bool(VLListViewData*, VLListViewData*)> comparator;

private:
    QString m_key;
    int m_rank;
    bool* m_alive;
};

// An item that keeps the base lessThan (always true).
class PlainItem : public VLListViewData {
public:
    explicit PlainItem(QString key) : m_key(std::move(key)) {}
    QString key() const override { return m_key; }

private:
    QString m_key;
};

// Cells are labels of a fixed height showing the key of their item.
class LabelDelegate : public VLListVidewDelegate {
public:
    explicit LabelDelegate(int cellHeight = 50) : m_cellHeight(cellHeight) {}

    QWidget* createItemWidget() override {
        auto* cell = new QLabel;
        cell->setFixedSize(200, m_cellHeight);
        ++created;
        return cell;
    }
    void setItemWidgetByData(VLListViewData* data, QWidget* cell) override {
        static_cast<QLabel*>(cell)->setText(data->key());
        ++fills;
    }
    void sortData(bool notify) override {
        ++sorts;
        VLListVidewDelegate::sortData(notify);
    }
    void onClick(QWidget* cell, VLListViewData* data, bool selected) override {
        clicks.push_back({cell, data, selected});
    }
    void onDoubleClick(QWidget* cell, VLListViewData* data) override { doubleClicks.push_back({cell, data, true}); }
    void onScrolledToBottom() override { ++bottoms; }
    void onLanguageChanged() override { ++languageSwitches; }
    bool hasMenu() override { return withMenu; }
    void prepareMenu(QWidget* cell, VLListViewData* data) override { menus.push_back({cell, data, true}); }

    struct Call {
        QWidget* cell;
        VLListViewData* data;
        bool selected;
    };
    int created = 0;
    int fills = 0;
    int sorts = 0;
    int bottoms = 0;
    int languageSwitches = 0;
    bool withMenu = false;
    std::vector<Call> clicks;
    std::vector<Call> doubleClicks;
    std::vector<Call> menus;

private:
    int m_cellHeight;
};

// Collects the debug lines written while it exists.
class LogCatcher {
public:
    LogCatcher();
    ~LogCatcher();
    bool contains(const QString& text) const;
    QStringList lines;

private:
    QtMessageHandler m_previous;
};

}  // namespace listkit
