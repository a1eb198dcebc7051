// The QML engine: every registered type can be made by name, every area
// module imports, every "O_" property resolves in a manager's document, and
// the singletons come and go safely.
#include <QAbstractItemModelTester>
#include <QQmlComponent>
#include <QQmlExpression>
#include <QStringList>

#include "qmlfixture.h"
#include "shell/configmgr.h"
#include "shell/loginusermgr.h"
#include "shell/qmlcontrolsstyle.h"
#include "top/vlaboutwinmgr.h"
#include "top/vlmainwinmgr.h"

namespace {

// Builds small QML documents from lists of names and lets the engine say whether they load, so a
// lost registration shows up as a failed create() with its error text. The fixture's SetUp makes
// the singletons before the body runs, and makeEngine() then gives an engine set up on top of
// them. The lists below drive the cases: types are created, areas are imported and also turned
// into import paths, and properties are looked up and evaluated. Two plain tests at the end call
// createQmlSingletons() and destroyQmlSingletons() themselves. Throughout, the engine goes before
// the singletons that its documents refer to.
const QStringList kTypes = {"SystemNavigationModel",
                            "AudioSettingImpl",
                            "RecordSettingImpl",
                            "MessageSettingImpl",
                            "ShareSettingImpl",
                            "MeetingInfoImpl",
                            "NormalSettingImpl",
                            "SystemSettingImpl",
                            "VideoSettingImpl",
                            "DevInfoModel",
                            "R7ZoomImpl",
                            "VlVideoPreviewImpl",
                            "InvitationTextAreaImpl",
                            "InviteByContactsImpl",
                            "InviteByEmailImpl",
                            "ChoseSharingScreenImpl",
                            "MeetingSettingImpl",
                            "HistoricalMeetingInfoImpl",
                            "MeetingListModel",
                            "HistoricalMeetingContent",
                            "AttendeesListModel",
                            "InviterListModel",
                            "MsgListModel",
                            "VlMeetingListGroupModel",
                            "VlMeetingListScheduleImpl",
                            "VlMeetingListHistoricalImpl",
                            "VlMeetingListSearchImpl",
                            "MeetingDetailImpl",
                            "MeetingInfo",
                            "ScheduleMeetingDetailImpl",
                            "ScheduleMeetingInfoModel",
                            "VlNoLoginInvitationImpl",
                            "ImContactsModel",
                            "ImContactsModelData",
                            "ImContactsImpl",
                            "AddContactsImpl",
                            "GoogleContactsImpl",
                            "OutlookContactsImpl",
                            "ContactsDetailImpl",
                            "ClientConfig",
                            "ThirdContactsConfig",
                            "ThirdCalendarConfig",
                            "SendEmailImpl",
                            "LoginUser",
                            "VlMainWinImpl",
                            "VlMainHomeImpl",
                            "ScheduleMeetingImpl",
                            "ScheduleMeetingTimeModel",
                            "AddBrambleDeviceImpl",
                            "BrambleDeviceImpl",
                            "BrambleModel",
                            "BrambleModelData",
                            "ParticipantsModel",
                            "PhoneCallCountryModel",
                            "PhoneCallCountryModelData",
                            "PhoneCallImpl",
                            "PhoneCallPhoneNumModel",
                            "VlSearchHistoricalImpl",
                            "VlSearchHistoricalModel",
                            "ScheduleMeetingNotificationModel",
                            "GoogleCalendarImpl",
                            "LocalCalendarImpl",
                            "OutlookCalendarImpl",
                            "PollsListModel",
                            "PollsOptionModel",
                            "PollsLaunchModel",
                            "PollsListItemModelData",
                            "PollsTipsImpl",
                            "ChatsContentImpl",
                            "ChatsContentModel",
                            "ChatsContentModelData",
                            "ChatsImpl",
                            "ChatsListModel",
                            "ChatsListModelData",
                            "ChatsOpenListModel",
                            "RecurringMeetingDetailImpl",
                            "RecurringMeetingListImpl",
                            "MeetingRepeatInfo"};

// Names are looked up through value<QObject*>(), so an entry here must be published as an object;
// a plain value such as a bool would read as null and fail. The order has no meaning, because the
// destruction test sorts out its own order by class name.
const QStringList kProperties = {"O_Style",
                                 "O_VlLan",
                                 "O_SysInfo",
                                 "O_HisMeetingMgr",
                                 "O_SystemSettingMgr",
                                 "O_InvitationMgr",
                                 "O_MeetingInfoMgr",
                                 "O_AudioTestMgr",
                                 "O_ChoseShringScreenMgr",
                                 "O_ScheduleMeetingDetailMgr",
                                 "O_vlMeetingStatus",
                                 "O_vlMeetingListMgr",
                                 "O_vlScreen",
                                 "O_NoLoginInvitationMgr",
                                 "O_ImContactsMgr",
                                 "O_ConfigMgr",
                                 "O_LoginUserMgr",
                                 "O_vlMainWinMgr",
                                 "O_vlAboutWinMgr",
                                 "O_vlAddcontactsWinMgr",
                                 "O_vlContactsDetailWinMgr",
                                 "O_vlScheduleMeetingWinMgr",
                                 "O_BrambleDeviceMgr",
                                 "O_vlAddBrambleDeviceWinMgr",
                                 "O_vlBrambleDeviceWinMgr",
                                 "O_SendEmailMgr",
                                 "O_vlIntercomWinMgr",
                                 "O_vlParticipantsWinMgr",
                                 "O_ParticipantsMgr",
                                 "O_SearchMgr",
                                 "O_WebMgr",
                                 "O_GoogleCalendarWinMgr",
                                 "O_LocalCalendarWinMgr",
                                 "O_OutlookCalendarWinMgr",
                                 "O_PollsWinMgr",
                                 "O_PollsTipsWinMgr",
                                 "O_PollsImpl",
                                 "O_ChatsContentWinMgr",
                                 "O_ChatsDataMgr",
                                 "O_RecurringMeetingDetailWinMgr"};

// Each entry serves twice: as a module name in an import line and as a directory of the resource
// tree. "Polls" gives "import Polls 1.0" and the path "qrc:/VlQml/VlQml/Polls", so the two must
// stay spelled alike.
const QStringList kAreas = {"About",
                            "Calendar",
                            "Chats",
                            "Contract",
                            "Home",
                            "Intercom",
                            "Invitation",
                            "OngoingMeeting",
                            "Bramble",
                            "Polls",
                            "RecurringMeeting",
                            "ScheduleMeeting",
                            "Search",
                            "Setting",
                            "Meeting"};

// Puts each error on a line of its own for a failure message; a component without errors gives an
// empty string.
QString errors(const QQmlComponent& component) {
    QString text;
    for (const QQmlError& e : component.errors()) text += e.toString() + '\n';
    return text;
}

// Adds nothing to the fixture but a suite name, so these cases are reported and filtered apart
// from others built on the same base.
class QmlEngineTest : public QmlSingletonsTest {};

// All types go into one generated document, as the properties o0, o1 and so on, so the index in
// kTypes leads back from a made object to its name. One name that does not resolve makes the whole
// document fail.
TEST_F(QmlEngineTest, OneDocumentMakesEveryRegisteredTypeByName) {
    VlQmlEngine* engine = makeEngine();
    QString qml = "import QtQml 2.15\nimport VlImpl 1.0\nQtObject {\n";
    // The first arg() fills %1 with the index and the second fills %2 with the type, so index 0
    // gives "property QtObject o0: SystemNavigationModel {}".
    for (int i = 0; i < kTypes.size(); ++i) qml += QString("  property QtObject o%1: %2 {}\n").arg(i).arg(kTypes[i]);
    qml += "}\n";
    QQmlComponent component(engine);
    // The text is handed over directly, so no file needs to exist under this address; it only
    // names the document in error messages and serves as its base address.
    component.setData(qml.toUtf8(), QUrl("qrc:/generated/AllTypes.qml"));
    // The root is owned here and goes at the end of the body, while the engine lives on in the
    // fixture until TearDown.
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << errors(component).toStdString();
    // Pins the length of the list, so adding or removing a type means changing this number as
    // well.
    ASSERT_EQ(kTypes.size(), 78);
    for (int i = 0; i < kTypes.size(); ++i) {
        // A property that is missing or holds no object reads as null, which the next check
        // reports under the type's name.
        auto* made = root->property(QString("o%1").arg(i).toLatin1()).value<QObject*>();
        ASSERT_NE(made, nullptr) << kTypes[i].toStdString();
        // One class keeps a name of its own behind its type name.
        const QString cls =
            kTypes[i] == "InvitationTextAreaImpl" ? QStringLiteral("invitationTextAreaImpl") : kTypes[i];
        // Creating an object is not enough: the class behind it must match too, which catches a
        // name registered for the wrong class.
        EXPECT_EQ(QString(made->metaObject()->className()), cls);
    }
}

// Every list model QML can make passes Qt's model checker as it is made
// (empty, or with the rows its constructor puts in).
TEST_F(QmlEngineTest, EveryRegisteredModelPassesTheModelChecker) {
    // The document is the same as in the test before, but made anew, since every case has its own
    // engine and singletons.
    VlQmlEngine* engine = makeEngine();
    QString qml = "import QtQml 2.15\nimport VlImpl 1.0\nQtObject {\n";
    for (int i = 0; i < kTypes.size(); ++i) qml += QString("  property QtObject o%1: %2 {}\n").arg(i).arg(kTypes[i]);
    qml += "}\n";
    QQmlComponent component(engine);
    component.setData(qml.toUtf8(), QUrl("qrc:/generated/AllModels.qml"));
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << errors(component).toStdString();
    QStringList checked;
    for (int i = 0; i < kTypes.size(); ++i) {
        // The cast picks the models, not the name: ScheduleMeetingInfoModel ends in "Model" yet is
        // not in the expected list below, so it must not cast to an item model.
        auto* model =
            qobject_cast<QAbstractItemModel*>(root->property(QString("o%1").arg(i).toLatin1()).value<QObject*>());
        if (model == nullptr) continue;
        // The tester runs its checks as it is constructed, and in Fatal mode a broken rule ends
        // the whole test program instead of failing this one case. It lives for one turn of the
        // loop, so it watches a single model.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        checked << kTypes[i];
    }
    // The names were gathered in the order of kTypes, while the list below is alphabetical;
    // without the sort the comparison would fail on order alone.
    checked.sort();
    // The exact list guards both ways: a type that stops being an item model drops out of the
    // result, and a new model has to be added here.
    const QStringList models = {"AttendeesListModel",
                                "BrambleModel",
                                "ChatsContentModel",
                                "ChatsListModel",
                                "ChatsOpenListModel",
                                "DevInfoModel",
                                "ImContactsModel",
                                "InviterListModel",
                                "MeetingListModel",
                                "MsgListModel",
                                "ParticipantsModel",
                                "PhoneCallCountryModel",
                                "PhoneCallPhoneNumModel",
                                "PollsLaunchModel",
                                "PollsListModel",
                                "PollsOptionModel",
                                "ScheduleMeetingNotificationModel",
                                "ScheduleMeetingTimeModel",
                                "SystemNavigationModel",
                                "VlMeetingListGroupModel",
                                "VlSearchHistoricalModel"};
    EXPECT_EQ(checked, models);
}

// An empty QtObject is enough as the body, because an import that cannot be found already keeps
// the document from being created.
TEST_F(QmlEngineTest, EveryAreaAndLibraryModuleImportsByName) {
    VlQmlEngine* engine = makeEngine();
    // Styles is imported under a qualifier, so its types are reachable only as Styles.Something
    // and cannot clash with those of the other modules.
    QString qml = "import QtQml 2.15\nimport Controls 1.0\nimport Styles 1.0 as Styles\nimport Globle 1.0\n";
    for (const QString& area : kAreas) qml += QString("import %1 1.0\n").arg(area);
    qml += "QtObject {}\n";
    QQmlComponent component(engine);
    component.setData(qml.toUtf8(), QUrl("qrc:/generated/Imports.qml"));
    std::unique_ptr<QObject> root(component.create());
    EXPECT_TRUE(root) << errors(component).toStdString();
}

// Checks the names twice: first in C++ on the root context, then as QML sees them from inside a
// window that a manager has loaded. The second look would also notice a name hidden by something
// nearer to the window.
TEST_F(QmlEngineTest, EveryPropertyResolvesInADocumentLoadedByAManager) {
    VlQmlEngine* engine = makeEngine();
    ASSERT_EQ(kProperties.size(), 40);
    for (const QString& name : kProperties)
        EXPECT_NE(engine->rootContext()->contextProperty(name).value<QObject*>(), nullptr) << name.toStdString();

    // The engine has to exist by now, since a show without one loads no document and window()
    // would then find nothing.
    VlAboutWinMgr::getInstance()->show();
    QQuickWindow* about = window("VlAboutWin");
    ASSERT_NE(about, nullptr);
    // This is the context the window's document was created in; names not found there are sought
    // in its parents, up to the root context.
    QQmlContext* context = qmlContext(about);
    ASSERT_NE(context, nullptr);
    for (const QString& name : kProperties) {
        // For O_Style this evaluates "O_Style !== null && O_Style !== undefined". An unknown name
        // raises a reference error, caught by hasError(), while a known name without an object
        // gives false, caught by the check on the value.
        QQmlExpression expression(context, about, name + " !== null && " + name + " !== undefined");
        bool undefinedValue = false;
        const QVariant value = expression.evaluate(&undefinedValue);
        EXPECT_FALSE(expression.hasError()) << name.toStdString() << expression.error().toString().toStdString();
        EXPECT_TRUE(value.toBool()) << name.toStdString();
    }
    // A non-null object could still be the wrong one, so two properties are compared with the very
    // instances that C++ code gets from getInstance().
    EXPECT_EQ(engine->rootContext()->contextProperty("O_vlMainWinMgr").value<QObject*>(), VlMainWinMgr::getInstance());
    EXPECT_EQ(engine->rootContext()->contextProperty("O_Style").value<QObject*>(), qmlControlsStyle::getInstance());
}

TEST_F(QmlEngineTest, ImportPathsOfTheResourceTreeAreAll) {
    VlQmlEngine* engine = makeEngine();
    const QStringList paths = engine->importPathList();
    // Four fixed paths, one for each of the 15 areas and the parent directory of the areas make
    // the 20 counted below.
    QStringList expected = {"qrc:/VlQml/VlQml/Styles", "qrc:/VlQml/VlQml/Controls", "qrc:/VlQml/VlQml/Globle",
                            "qrc:/VlQml"};
    for (const QString& area : kAreas) expected << "qrc:/VlQml/VlQml/" + area;
    expected << "qrc:/VlQml/VlQml";
    EXPECT_EQ(expected.size(), 20);
    // Tested by membership, not by comparing the lists, because a Qt engine also has import paths
    // of its own.
    for (const QString& path : expected) EXPECT_TRUE(paths.contains(path)) << path.toStdString();
}

// The published singletons go in the program's order: those that others
// lean on (style, language, screen, configuration) last.
TEST_F(QmlEngineTest, PublishedSingletonsAreDestroyedInTheProgramsOrder) {
    // These are C++ class names, not property names: O_Style, for example, appears here as
    // qmlControlsStyle. The sequence is the expected order of deletion, first to last, so moving a
    // manager in the program's order means moving it here.
    const QStringList destroyOrder = {"RecurringMeetingDetailWinMgr",
                                      "ChatsDataMgr",
                                      "ChatsContentWinMgr",
                                      "PollsImpl",
                                      "PollsWinMgr",
                                      "PollsTipsWinMgr",
                                      "VlOutlookCalendarWinMgr",
                                      "VlLocalCalendarWinMgr",
                                      "VlGoogleCalendarWinMgr",
                                      "VlSearchMgr",
                                      "ParticipantsMgr",
                                      "VlParticipantsWinMgr",
                                      "VlIntercomWinMgr",
                                      "SendEmailMgr",
                                      "BrambleDeviceMgr",
                                      "VlBrambleDeviceWinMgr",
                                      "VlAddBrambleDeviceWinMgr",
                                      "VlContactsDetailWinMgr",
                                      "VlAddContactsWinMgr",
                                      "VlAboutWinMgr",
                                      "VlMainWinMgr",
                                      "ImContactsMgr",
                                      "VlNoLoginInvitationMgr",
                                      "VlMeetingStatus",
                                      "VlScheduleMeetingDetailMgr",
                                      "VlChoseSharingScreenMgr",
                                      "VlMeetingInfoMgr",
                                      "VlInvitationMgr",
                                      "VlScheduleMeetingWinMgr",
                                      "VlHistoricalMeetingInfoMgr",
                                      "VlMeetingListMgr",
                                      "VlAudioTestMgr",
                                      "VlSystemSettingMgr",
                                      "LoginUserMgr",
                                      "VlWebMgr",
                                      "ConfigMgr",
                                      "SystemInfoAbout",
                                      "VlScreen",
                                      "VlLanguage",
                                      "qmlControlsStyle"};
    VlQmlEngine* engine = makeEngine();
    QStringList published;
    QStringList destroyed;
    for (const QString& name : kProperties) {
        QObject* object = engine->rootContext()->contextProperty(name).value<QObject*>();
        ASSERT_NE(object, nullptr) << name.toStdString();
        // The class name is the link between a property and its place in destroyOrder, as the two
        // spellings can differ.
        const QString className = QString::fromLatin1(object->metaObject()->className());
        // Objects of a class not listed above are left out of the comparison. A class already seen
        // is skipped too, so that an object published under two names is not connected, and later
        // logged, twice.
        if (!destroyOrder.contains(className) || published.contains(className)) continue;
        published << className;
        // The name is copied into the lambda now because destroyed() is emitted from the QObject
        // destructor, when the derived class is gone and metaObject() would no longer give its
        // name.
        QObject::connect(object, &QObject::destroyed, [&destroyed, className] { destroyed << className; });
    }
    // Keeps the test from passing on nothing: if hardly any class matched, two nearly empty lists
    // would agree.
    ASSERT_GT(published.size(), 30);
    // Filters destroyOrder down to the classes being watched and keeps its sequence. Were only
    // VlScreen and ConfigMgr watched, this would give ConfigMgr, then VlScreen, whatever their
    // order in kProperties.
    QStringList expected;
    for (const QString& className : destroyOrder)
        if (published.contains(className)) expected << className;

    // Does by hand what TearDown does, in the same order, so that the deletions can be compared
    // while the log is still in scope. TearDown then repeats both steps with nothing left to
    // delete.
    m_engine.reset();
    destroyQmlSingletons();
    // Joined into one string each, so a failure prints both orders in full.
    EXPECT_EQ(destroyed.join(", ").toStdString(), expected.join(", ").toStdString());
}

// A plain TEST without the fixture, as SetUp would already have made the singletons and the first
// call could not meet an empty state.
TEST(QmlSingletons, DestroyingTwiceOrWithoutCreatingDoesNothing) {
    destroyQmlSingletons();  // never created
    createQmlSingletons();
    EXPECT_NE(VlMainWinMgr::getInstance(), nullptr);
    EXPECT_NE(ConfigMgr::getInstance(), nullptr);
    EXPECT_NE(LoginUserMgr::getInstance(), nullptr);
    destroyQmlSingletons();
    // getInstance() has to return null after the destruction; an accessor that made a new object
    // on demand would fail here.
    EXPECT_EQ(VlMainWinMgr::getInstance(), nullptr);
    EXPECT_EQ(ConfigMgr::getInstance(), nullptr);
    EXPECT_EQ(qmlControlsStyle::getInstance(), nullptr);
    // The second call in a row finds the instances already gone and must leave them null, as the
    // check after it confirms for one of them.
    destroyQmlSingletons();
    EXPECT_EQ(LoginUserMgr::getInstance(), nullptr);
}

// Makes the engine directly, without makeEngine() and its resource step, because only context
// properties are read and no document is loaded.
TEST(QmlSingletons, EveryPublishedObjectExistsBeforeTheEngine) {
    createQmlSingletons();
    {
        // The engine is a local of the inner block, so it is destroyed at the closing brace,
        // before the singletons its root context points to.
        VlQmlEngine engine;
        engine.setup();
        for (const QString& name : kProperties)
            EXPECT_NE(engine.rootContext()->contextProperty(name).value<QObject*>(), nullptr) << name.toStdString();
    }
    destroyQmlSingletons();
}

}  // namespace
