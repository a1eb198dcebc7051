// The registry the subsystems fill: managers made and deleted in the
// program's orders given by name, the unnamed ones last in and first out,
// and every property published.
#include "shell/qmlregistry.h"

#include <gtest/gtest.h>

#include <QQmlContext>
#include <QQmlEngine>
#include <memory>

namespace {

QStringList g_log;

template <char Name>
class FakeMgr : public QObject {
public:
    static void createInstance() {
        if (instance) return;
        instance = new FakeMgr;
        g_log << QStringLiteral("+%1").arg(Name);
    }
    static FakeMgr* getInstance() { return instance; }
    static void destroyInstance() {
        if (!instance) return;
        delete instance;
        instance = nullptr;
        g_log << QStringLiteral("-%1").arg(Name);
    }

private:
    static FakeMgr* instance;
};
template <char Name>
FakeMgr<Name>* FakeMgr<Name>::instance = nullptr;

QmlRegistry makeRegistry() {
    QmlRegistry r;
    r.singleton<FakeMgr<'A'>>("A");
    r.singleton<FakeMgr<'B'>>("B");
    r.singleton<FakeMgr<'C'>>("C");
    r.singleton<FakeMgr<'D'>>("D");
    r.property<FakeMgr<'A'>>("O_A");
    r.property<FakeMgr<'D'>>("O_D");
    r.value("O_flag", [] { return QVariant(true); });
    return r;
}

TEST(QmlRegistry, ManagersFollowTheOrdersAndUnnamedOnesComeLastAndGoFirst) {
    struct Case {
        QStringList creation;
        QStringList destruction;
        QString log;
    };
    const Case cases[] = {
        {{"B", "A", "D", "C"}, {"A", "C", "B", "D"}, "+B +A +D +C -A -C -B -D"},
        // C and D are not named: made after the named, in the order listed;
        // deleted before them, newest first.
        {{"B", "A"}, {"A", "B"}, "+B +A +C +D -D -C -A -B"},
        {{}, {}, "+A +B +C +D -D -C -B -A"},
        // A name nobody registered is passed over.
        {{"X", "B"}, {"B", "X"}, "+B +A +C +D -D -C -A -B"},
    };
    const QmlRegistry registry = makeRegistry();
    for (const Case& c : cases) {
        g_log.clear();
        registry.createSingletons(c.creation);
        registry.destroySingletons(c.destruction);
        EXPECT_EQ(g_log.join(' ').toStdString(), c.log.toStdString()) << c.creation.join(',').toStdString();
    }
}

TEST(QmlRegistry, PropertiesNameTheLiveManagersAndValues) {
    const QmlRegistry registry = makeRegistry();
    registry.createSingletons({});
    QQmlEngine engine;
    registry.setContextProperties(*engine.rootContext(), {"O_D"});
    QQmlContext* root = engine.rootContext();
    EXPECT_EQ(root->contextProperty(QStringLiteral("O_A")).value<QObject*>(), FakeMgr<'A'>::getInstance());
    EXPECT_EQ(root->contextProperty(QStringLiteral("O_D")).value<QObject*>(), FakeMgr<'D'>::getInstance());
    EXPECT_EQ(root->contextProperty(QStringLiteral("O_flag")), QVariant(true));
    EXPECT_NE(FakeMgr<'A'>::getInstance(), nullptr);
    registry.destroySingletons({});
    EXPECT_EQ(FakeMgr<'A'>::getInstance(), nullptr);
}

}  // namespace
