// QmlRegistry: what the subsystems publish to the program's QML: their types
// under "VlImpl" 1.0, the process-wide managers they create and delete, and
// the context properties ("O_...") that name those managers. Each subsystem
// fills it from one function of its own (register<Subsystem>Qml, in its
// folder); the QML engine calls those, then runs the lists in the program's
// orders, given by name. A manager or property the order does not name comes
// after the named ones, in the order it was listed, and a manager made so is
// deleted before them: it may lean on all of them.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml>
#include <functional>
#include <vector>

class QmlRegistry {
public:
    static constexpr const char* kModule = "VlImpl";

    template <typename T>
    void type(const char* name) {
        m_types.push_back([name] { qmlRegisterType<T>(kModule, 1, 0, name); });
    }
    // A manager with static createInstance() and destroyInstance(), known to
    // the orders as `name` (its class name).
    template <typename T>
    void singleton(const char* name) {
        m_singletons.push_back({QString::fromLatin1(name), [] { T::createInstance(); }, [] { T::destroyInstance(); }});
    }
    // The manager's getInstance() as the context property `name`.
    template <typename T>
    void property(const char* name) {
        m_properties.push_back({QString::fromLatin1(name), [] { return static_cast<QObject*>(T::getInstance()); }, {}});
    }
    // A plain value as the context property `name`.
    void value(const char* name, std::function<QVariant()> value);

    void registerTypes() const;
    void createSingletons(const QStringList& order) const;
    void destroySingletons(const QStringList& order) const;
    // The properties must name live managers: a property set while its
    // object is null stays null for the life of the engine.
    void setContextProperties(QQmlContext& root, const QStringList& order) const;

private:
    struct Singleton {
        QString name;
        std::function<void()> create;
        std::function<void()> destroy;
    };
    struct Property {
        QString name;
        std::function<QObject*()> object;
        std::function<QVariant()> value;
    };
    std::vector<std::function<void()>> m_types;
    std::vector<Singleton> m_singletons;
    std::vector<Property> m_properties;
};
