// Published singletons and, where a case needs documents, the QML engine with
// the program's resources: made for each case and torn down in the
// program's order (engine first, then the singletons).
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <memory>

#include "qml/qmlresources.h"
#include "top/vlqmlengine.h"

class QmlSingletonsTest : public ::testing::Test {
protected:
    void SetUp() override { createQmlSingletons(); }
    void TearDown() override {
        m_engine.reset();
        destroyQmlSingletons();
    }
    VlQmlEngine* makeEngine() {
        static const bool resources = [] {
            initQmlResources();
            return true;
        }();
        (void)resources;
        m_engine = std::make_unique<VlQmlEngine>();
        m_engine->setup();
        return m_engine.get();
    }
    // The engine's top-level window whose objectName is name, or null.
    QQuickWindow* window(const char* name) const {
        if (!m_engine) return nullptr;
        for (QObject* root : m_engine->rootObjects())
            if (root->objectName() == QLatin1String(name)) return qobject_cast<QQuickWindow*>(root);
        return nullptr;
    }

    // An object of the window's tree by objectName: QObject children and the
    // visual children that repeaters make.
    static QObject* find(QObject* root, const QString& name) {
        if (root == nullptr) return nullptr;
        if (root->objectName() == name) return root;
        for (QObject* child : root->children())
            if (QObject* hit = find(child, name)) return hit;
        if (auto* item = qobject_cast<QQuickItem*>(root))
            for (QQuickItem* child : item->childItems())
                if (QObject* hit = find(child, name)) return hit;
        if (auto* win = qobject_cast<QQuickWindow*>(root)) return find(win->contentItem(), name);
        return nullptr;
    }

    std::unique_ptr<VlQmlEngine> m_engine;
};
