// VlQmlEngine: the one QML engine of the program's QML windows. Set up once:
// the program's types under "VlImpl" 1.0, the import paths of its QML modules
// in the resource tree, and the process-wide managers as "O_" context
// properties. It loads no document itself; each window manager loads its own.
//
// Thread: the UI thread.
#pragma once

#include <QQmlApplicationEngine>

class VlQmlEngine : public QQmlApplicationEngine {
    Q_OBJECT
public:
    explicit VlQmlEngine(QObject* parent = nullptr);
    ~VlQmlEngine() override;

    // The live engine, or null.
    static VlQmlEngine* instance();

    void setup();
    // Registering twice is harmless; types are registered once per process.
    static void registerTypes();
    void addImportPaths();
    // The singletons must exist: a property set while its object is null
    // stays null for the life of the engine.
    void setContextProperties();
};

// Create and destroy the published singletons, in the orders QML needs:
// before the engine exists and after it has been deleted. Both may be called
// again; a missing singleton is skipped.
void createQmlSingletons();
void destroyQmlSingletons();
