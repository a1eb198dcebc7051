// The invitation windows' pages under QtQuickTest (offscreen, software scene
// graph), on the real window managers and page objects, with no server: the
// pages, tabs, address box and guest content as the user meets them.
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include "contacts/imcontactsmgr.h"
#include "contacts/imcontactsmodel.h"
#include "contacts/imcontactsmodeldata.h"
#include "contacts/invitebycontactsimpl.h"
#include "home/meetingdetailimpl.h"
#include "im/meetinginfo.h"
#include "im/vlmeetingstatus.h"
#include "invite/invitationtextareaimpl.h"
#include "invite/invitebyemailimpl.h"
#include "invite/vlinvitationmgr.h"
#include "invite/vlnologininvitationimpl.h"
#include "invite/vlnologininvitationmgr.h"
#include "qml/qmlresources.h"
#include "support/privateenv.h"
#include "support/qmltestshell.h"

// Runs Qt Quick tests against the real invitation managers and page types. Qt Quick Test calls the
// slots by name: applicationAvailable registers the QML types and creates the singletons,
// qmlEngineAvailable exposes those same singletons to each test engine, and cleanupTestCase
// destroys them after the last test. A renamed slot would still compile but would no longer be
// called.
class InvitationQmlSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        initQmlResources();
        // Types must be registered before a page importing VlImpl 1.0 is loaded, or the engine
        // cannot resolve them.
        qmlRegisterType<InviteByContactsImpl>("VlImpl", 1, 0, "InviteByContactsImpl");
        qmlRegisterType<InviteByEmailImpl>("VlImpl", 1, 0, "InviteByEmailImpl");
        qmlRegisterType<VlNoLoginInvitationImpl>("VlImpl", 1, 0, "VlNoLoginInvitationImpl");
        qmlRegisterType<MeetingDetailImpl>("VlImpl", 1, 0, "MeetingDetailImpl");
        qmlRegisterType<MeetingInfo>("VlImpl", 1, 0, "MeetingInfo");
        qmlRegisterType<ImContactsModel>("VlImpl", 1, 0, "ImContactsModel");
        qmlRegisterType<ImContactsModelData>("VlImpl", 1, 0, "ImContactsModelData");
        qmltest::CreateShell();
        VlMeetingStatus::createInstance();
        VlInvitationMgr::createInstance();
        VlNoLoginInvitationMgr::createInstance();
        ImContactsMgr::createInstance();
    }

    // Called for each QML test file before it loads, so its bindings find these names from the
    // start. The managers are shared, so state left by one test file is visible to the next.
    void qmlEngineAvailable(QQmlEngine* engine) {
        QQmlContext* root = qmltest::ExposeShell(engine, {"qrc:/VlQml/VlQml/Invitation"});
        root->setContextProperty("O_InvitationMgr", VlInvitationMgr::getInstance());
        root->setContextProperty("O_NoLoginInvitationMgr", VlNoLoginInvitationMgr::getInstance());
        root->setContextProperty("O_ImContactsMgr", ImContactsMgr::getInstance());
        root->setContextProperty("O_vlMeetingStatus", VlMeetingStatus::getInstance());
    }

    void cleanupTestCase() {
        // Teardown runs in the reverse order of creation, with the shell last.
        ImContactsMgr::destroyInstance();
        VlNoLoginInvitationMgr::destroyInstance();
        VlInvitationMgr::destroyInstance();
        VlMeetingStatus::destroyInstance();
        qmltest::DestroyShell();
    }
};

int main(int argc, char** argv) {
    UsePrivateHomeOutsideCTest(argv[0]);
    // The final 0 keeps a value already set in the environment. Both variables must be set before
    // the application object exists, because Qt picks its platform plugin then.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_QUICK_BACKEND", "software", 0);
    InvitationQmlSetup setup;
    return quick_test_main_with_setup(argc, argv, "velmora_invite_qml", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "invitationqml_main.moc"
