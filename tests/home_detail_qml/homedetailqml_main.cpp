// The recurring meetings tab and the scheduled-meeting detail body under
// QtQuickTest (offscreen, software scene graph), with the time zone fixed.
#include <QLocale>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>
#include <cstdlib>
#include <ctime>

#include "home/inviterlistmodel.h"
#include "home/meetinginfo.h"
#include "home/meetinglistmodel.h"
#include "home/meetingrepeatinfo.h"
#include "home/schedulemeetingdetailimpl.h"
#include "homedetailqmlfakes.h"
#include "shell/qmlcontrolsstyle.h"
#include "shell/qmlresources.h"
#include "shell/systeminfoabout.h"
#include "shell/vllanguage.h"
#include "shell/vlscreen.h"
#include "support/privateenv.h"

class HomeDetailQmlSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
        initQmlResources();
        qmlRegisterType<MeetingRepeatInfo>("VlImpl", 1, 0, "MeetingRepeatInfo");
        qmlRegisterType<MeetingInfo>("VlImpl", 1, 0, "MeetingInfo");
        qmlRegisterType<MeetingListModel>("VlImpl", 1, 0, "MeetingListModel");
        qmlRegisterType<InviterListModel>("VlImpl", 1, 0, "InviterListModel");
        qmlRegisterType<ScheduleMeetingDetailImpl>("VlImpl", 1, 0, "ScheduleMeetingDetailImpl");
        qmlRegisterType<TestRecurringImpl>("HomeDetailQmlTest", 1, 0, "TestRecurringImpl");
        qmlRegisterType<TestDetailStatus>("HomeDetailQmlTest", 1, 0, "TestDetailStatus");
        qmlControlsStyle::createInstance();
        VlLanguage::createInstance();
        VlScreen::createInstance();
        SystemInfoAbout::createInstance();
    }

    void qmlEngineAvailable(QQmlEngine* engine) {
        for (const char* path : {"qrc:/VlQml/VlQml/Styles", "qrc:/VlQml/VlQml/Controls", "qrc:/VlQml/VlQml/Globle",
                                 "qrc:/VlQml/VlQml/ScheduleMeeting", "qrc:/VlQml/VlQml/RecurringMeeting"}) {
            engine->addImportPath(QString::fromLatin1(path));
        }
        QQmlContext* root = engine->rootContext();
        root->setContextProperty("O_Style", qmlControlsStyle::getInstance());
        root->setContextProperty("O_VlLan", VlLanguage::getInstance());
        root->setContextProperty("O_SysInfo", SystemInfoAbout::getInstance());
        root->setContextProperty("O_vlScreen", VlScreen::getInstance());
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
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_QUICK_BACKEND", "software", 0);
    HomeDetailQmlSetup setup;
    return quick_test_main_with_setup(argc, argv, "velmora_home_detail_qml", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "homedetailqml_main.moc"
