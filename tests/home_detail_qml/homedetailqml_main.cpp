// The recurring meetings tab and the scheduled-meeting detail body under
// QtQuickTest (offscreen, software scene graph), with the time zone fixed.
#include <QLocale>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>
#include <cstdlib>
#include <ctime>

#include "home/inviterlistmodel.h"
#include "home/meetinglistmodel.h"
#include "home/schedulemeetingdetailimpl.h"
#include "homedetailqmlfakes.h"
#include "im/meetinginfo.h"
#include "im/meetingrepeatinfo.h"
#include "qml/qmlresources.h"
#include "support/privateenv.h"
#include "support/qmltestshell.h"

// Runs this directory's QML tests against real home view-models and recording fakes. main fixes
// the environment first; Qt's quick-test runner then calls the slots of the setup object by name:
// applicationAvailable once the application exists, qmlEngineAvailable when an engine is ready,
// cleanupTestCase at the end. The shell made in the first slot is given to the engine in the
// second and destroyed in the last.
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
        qmltest::CreateShell();
    }

    void qmlEngineAvailable(QQmlEngine* engine) {
        qmltest::ExposeShell(engine, {"qrc:/VlQml/VlQml/ScheduleMeeting", "qrc:/VlQml/VlQml/RecurringMeeting"});
    }

    void cleanupTestCase() { qmltest::DestroyShell(); }
};

int main(int argc, char** argv) {
    UsePrivateHomeOutsideCTest(argv[0]);
    // Set before any Qt object exists, so later local date conversions use Berlin time. The 1
    // replaces a TZ value inherited from the caller.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    // The 0 keeps a value the caller has already set, so a run can still choose another platform
    // or backend.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_QUICK_BACKEND", "software", 0);
    HomeDetailQmlSetup setup;
    return quick_test_main_with_setup(argc, argv, "velmora_home_detail_qml", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "homedetailqml_main.moc"
