// The poll option model as a QML list view reads it: the four roles by name.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <memory>

#include "rest/votingoptionmodel.h"

namespace {

// Shows a VotingOptionModel in a small QML window and compares the text each delegate builds with
// the expected string. The model reaches QML as the context property pollModel, which has to be
// set before the component is created. The delegate joins the four roles with bars, so a role with
// a missing or wrong name changes the text.
const char kDocument[] = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
Window {
    width: 200; height: 200; visible: true
    property alias view: list
    ListView {
        id: list
        anchors.fill: parent
        model: pollModel
        delegate: Text {
            text: optionNum + "|" + optionName + "|" + votingUserNum + "|" + Number(votingStatus)
        }
    }
}
)";

VotingOption Option(int num, const char* text, int users, VotingOption::VotingStatus status) {
    VotingOption o;
    o.setOptionNum(num);
    o.setOptionCotent(QString::fromUtf8(text));
    o.setVotingUserNum(users);
    o.setVotingStatus(status);
    return o;
}

TEST(VotingOptionModelQml, AListViewReadsTheFourRolesByName) {
    // The backend has to be chosen before the first QQuickWindow exists; software rendering needs
    // no GPU.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    VotingOptionModel model;
    model.addModelData(QVector<VotingOption>{Option(1, "yes", 3, VotingOption::VS_NOTVOTING),
                                             Option(2, "no", 5, VotingOption::VS_VOTED)});
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("pollModel"), &model);
    QQmlComponent component(&engine);
    component.setData(kDocument, QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_NE(nullptr, root) << component.errorString().toStdString();
    auto* view = root->property("view").value<QQuickItem*>();
    ASSERT_NE(nullptr, view);
    // Builds the delegates now; otherwise they could wait for a later polish step, and itemAtIndex
    // would return null.
    QMetaObject::invokeMethod(view, "forceLayout");
    // The last field is the status as a number: VS_NOTVOTING gives 1, VS_VOTED gives 2.
    const QStringList expected = {QStringLiteral("1|yes|3|1"), QStringLiteral("2|no|5|2")};
    for (int i = 0; i < expected.size(); ++i) {
        QQuickItem* item = nullptr;
        QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
        ASSERT_NE(nullptr, item) << i;
        EXPECT_EQ(expected.at(i), item->property("text").toString()) << i;
    }
}

}  // namespace
