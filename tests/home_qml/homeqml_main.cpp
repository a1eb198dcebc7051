// The home window's meeting lists and the recurrence settings window under
// QtQuickTest (offscreen, software scene graph), with the time zone fixed.
#include <QLocale>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>
#include <cstdlib>
#include <ctime>

#include "homeqmlfakes.h"
#include "im/meetingrepeatinfo.h"
#include "qml/qmlresources.h"
#include "support/privateenv.h"
#include "support/qmltestshell.h"

// These names are what delegates bind to, and addMeeting() uses the same names as the keys of its
// map, so a renamed role changes both sides at once.
QHash<int, QByteArray> TestMeetingModel::roleNames() const {
    return {{257, "roomId"},       {258, "userId"},        {259, "meetingStatus"}, {260, "roomNum"},
            {261, "theme"},        {262, "desc"},          {263, "host"},          {264, "url"},
            {265, "timeZone"},     {266, "hopeStartTime"}, {267, "hopeEndTime"},   {268, "startTime"},
            {269, "endTime"},      {270, "isRepeat"},      {271, "repeatInfo"},    {272, "grouByStatus"},
            {273, "isHostMeeting"}};
}

void TestMeetingModel::addMeeting(const QVariantMap& values) {
    // The item is filled while it still belongs to no model; appendRow() then hands its ownership
    // to the model.
    auto* item = new QStandardItem;
    const QHash<int, QByteArray> roles = roleNames();
    // The loop walks the roles and not the given map, so a key in values that is no role name is
    // silently ignored.
    for (auto it = roles.constBegin(); it != roles.constEnd(); ++it) {
        const QString name = QString::fromLatin1(it.value());
        // Every role answers, as in the real model: texts empty, flags false, numbers 0.
        QVariant fallback = 0;
        // Roles 260 to 265, roomNum to timeZone, are the texts; the times 266 to 269 keep the
        // number 0.
        if (it.key() >= 260 && it.key() <= 265) fallback = QString();
        if (it.key() == 270 || it.key() == 273) fallback = false;
        item->setData(values.value(name, fallback), it.key());
    }
    // Appended last, so a view that creates its delegate on the insert finds every role already
    // set.
    appendRow(item);
}

// A flat list: a valid parent is a row, and rows have no children.
int TestGroupModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_groups.size(); }

QVariant TestGroupModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_groups.size()) return QVariant();
    if (role == 257) return m_groups.at(index.row()).first;
    if (role == 258) return QVariant::fromValue<QObject*>(m_groups.at(index.row()).second.data());
    return QVariant();
}

QHash<int, QByteArray> TestGroupModel::roleNames() const { return {{257, "title"}, {258, "itemModel"}}; }

void TestGroupModel::addGroup(const QString& title, QObject* itemModel) {
    // The new row's number is the size before the append: with two groups already there, row 2 is
    // announced. The list may change only between the begin and end calls, or views lose count.
    beginInsertRows(QModelIndex(), m_groups.size(), m_groups.size());
    m_groups.append({title, itemModel});
    endInsertRows();
}

void TestGroupModel::clear() {
    beginResetModel();
    m_groups.clear();
    endResetModel();
}

// Qt Quick Test finds these slots by their names through the meta-object, so renaming one means it
// is silently no longer called.
class HomeQmlSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        // A fixed default locale keeps formatted dates and numbers the same on computers with
        // other language settings.
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        initQmlResources();
        // The types must be registered before a test file that imports them is loaded, which is
        // why this happens here and not per engine.
        qmlRegisterType<MeetingRepeatInfo>("VlImpl", 1, 0, "MeetingRepeatInfo");
        qmlRegisterType<TestMeetingModel>("HomeQmlTest", 1, 0, "TestMeetingModel");
        qmlRegisterType<TestGroupModel>("HomeQmlTest", 1, 0, "TestGroupModel");
        qmlRegisterType<TestScheduleImpl>("HomeQmlTest", 1, 0, "TestScheduleImpl");
        qmlRegisterType<TestMeetingStatus>("HomeQmlTest", 1, 0, "TestMeetingStatus");
        qmlRegisterType<TestMeetingInfo>("HomeQmlTest", 1, 0, "TestMeetingInfo");
        qmltest::CreateShell();
    }

    // Called once for each QML test file, each with its own engine, so only per-engine setup
    // belongs here.
    void qmlEngineAvailable(QQmlEngine* engine) {
        qmltest::ExposeShell(engine, {"qrc:/VlQml/VlQml/Home", "qrc:/VlQml/VlQml/ScheduleMeeting"});
    }

    void cleanupTestCase() { qmltest::DestroyShell(); }
};

int main(int argc, char** argv) {
    UsePrivateHomeOutsideCTest(argv[0]);
    // Day groups and times follow the computer's zone: one fixed zone, with
    // daylight saving, for every run.
    setenv("TZ", "Europe/Berlin", 1);
    // Makes the C library read TZ again. The variable is overwritten above, while the two below
    // are set only when the environment has no value, so a developer can choose another platform.
    tzset();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_QUICK_BACKEND", "software", 0);
    HomeQmlSetup setup;
    // The application object is created inside this call, so the environment has to be complete
    // before it.
    return quick_test_main_with_setup(argc, argv, "velmora_home_qml", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "homeqml_main.moc"
