// The QML library's tests: the compiled-in modules and the objects they
// bind to, published the way the program's engine publishes them.
#include <QLocale>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>
#include <cstdlib>

#include "repeatrulestub.h"
#include "shell/qmlcontrolsstyle.h"
#include "shell/qmlresources.h"
#include "shell/systeminfoabout.h"
#include "shell/vllanguage.h"
#include "shell/vlscreen.h"
#include "support/privateenv.h"

class QmlTestSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        // VELMORA_TEST_LOCALE picks the clock the locale writes (12 or 24 hours).
        if (const char* name = std::getenv("VELMORA_TEST_LOCALE"))
            QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        initQmlResources();
        qmlRegisterType<RepeatRuleStub>("VlImpl", 1, 0, "MeetingRepeatInfo");
        qmlControlsStyle::createInstance();
        VlLanguage::createInstance();
        VlScreen::createInstance();
        SystemInfoAbout::createInstance();
    }

    void qmlEngineAvailable(QQmlEngine* engine) {
        for (const char* path : {"qrc:/VlQml/VlQml/Styles", "qrc:/VlQml/VlQml/Controls", "qrc:/VlQml/VlQml/Globle"}) {
            engine->addImportPath(QString::fromLatin1(path));
        }
        QQmlContext* root = engine->rootContext();
        root->setContextProperty("O_Style", qmlControlsStyle::getInstance());
        root->setContextProperty("O_VlLan", VlLanguage::getInstance());
        root->setContextProperty("O_SysInfo", SystemInfoAbout::getInstance());
        root->setContextProperty("O_vlScreen", VlScreen::getInstance());
        // Each file starts on the default style and the 24-hour default.
        qmlControlsStyle::getInstance()->resetStyle();
        SystemInfoAbout::getInstance()->setTimeMode(true);
    }

    void cleanupTestCase() {
        SystemInfoAbout::destroyInstance();
        VlScreen::destroyInstance();
        VlLanguage::destroyInstance();
        qmlControlsStyle::destroyInstance();
    }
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
