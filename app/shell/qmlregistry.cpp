/*
 * Holds lists of callbacks and runs them when the engine asks: type registration, manager creation
 * and deletion, and context properties. Creation and properties share one sorting rule, while
 * deletion applies its own. Managers have to be created before the properties are set, because the
 * property callbacks fetch the live objects at that moment.
 */
#include "shell/qmlregistry.h"

#include <QQmlContext>
#include <algorithm>

namespace {

// The entries named by `order`, in its order, then the others as listed.
template <typename Entry>
std::vector<const Entry*> ordered(const std::vector<Entry>& entries, const QStringList& order) {
    // With entries A, B, C, D and order C, A the result is C, A, B, D. The pointers refer into the
    // caller's vector, so it must not grow while they are in use.
    std::vector<const Entry*> out;
    for (const QString& name : order) {
        const auto it =
            std::find_if(entries.begin(), entries.end(), [&name](const Entry& e) { return e.name == name; });
        // An ordered name with no entry is skipped silently.
        if (it != entries.end()) out.push_back(&*it);
    }
    for (const Entry& e : entries)
        if (!order.contains(e.name)) out.push_back(&e);
    return out;
}

}  // namespace

void QmlRegistry::value(const char* name, std::function<QVariant()> value) {
    // The empty second member marks a plain value; setContextProperties tests it to choose the
    // callback.
    m_properties.push_back({QString::fromLatin1(name), {}, std::move(value)});
}

void QmlRegistry::registerTypes() const {
    for (const auto& reg : m_types) reg();
}

void QmlRegistry::createSingletons(const QStringList& order) const {
    for (const Singleton* s : ordered(m_singletons, order)) s->create();
}

void QmlRegistry::destroySingletons(const QStringList& order) const {
    // The unnamed ones first, newest first; then the named ones in order.
    for (auto it = m_singletons.rbegin(); it != m_singletons.rend(); ++it)
        if (!order.contains(it->name)) it->destroy();
    // The order is walked forwards, so the caller passes the deletion order itself. With A, B, C,
    // D listed and order A, C, deletion runs D, B, A, C.
    for (const QString& name : order) {
        const auto it = std::find_if(m_singletons.begin(), m_singletons.end(),
                                     [&name](const Singleton& s) { return s.name == name; });
        if (it != m_singletons.end()) it->destroy();
    }
}

void QmlRegistry::setContextProperties(QQmlContext& root, const QStringList& order) const {
    for (const Property* p : ordered(m_properties, order)) {
        if (p->object) {
            root.setContextProperty(p->name, p->object());
        } else {
            // The callback runs once here, so QML gets the value of this moment.
            root.setContextProperty(p->name, p->value());
        }
    }
}
