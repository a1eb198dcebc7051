// The QML library's tests: the compiled-in modules and the objects they
// bind to, published the way the program's engine publishes them.
#include <QLocale>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>
#include <cstdlib>

#include "qml/qmlresources.h"
#include "repeatrulestub.h"
#include "support/privateenv.h"
#include "support/qmltestshell.h"

class QmlTestSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        // VELMORA_TEST_LOCALE picks the clock the locale writes (12 or 24 hours).
        if (const char* name = std::getenv("VELMORA_TEST_LOCALE"))
            QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        initQmlResources();
        qmlRegisterType<RepeatRuleStub>("VlImpl", 1, 0, "MeetingRepeatInfo");
        qmltest::CreateShell();
    }

    void qmlEngineAvailable(QQmlEngine* engine) { qmltest::ExposeShell(engine); }

    void cleanupTestCase() { qmltest::DestroyShell(); }
};

int main(int argc, char** argv) {
    UsePrivateHomeOutsideCTest(argv[0]);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Offscreen has no OpenGL: the scene graph draws in software.
    setenv("QT_QUICK_BACKEND", "software", 0);
    QmlTestSetup setup;
    return quick_test_main_with_setup(argc, argv, "velmora_qml", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "qml_main.moc"
