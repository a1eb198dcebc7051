/*
 * Shows information and question boxes and hands the answer back through a callback, never as a
 * return value. Both show calls go to the installed presenter if there is one; otherwise
 * showDefault builds a message box that deletes itself on close. The reply is 0 for the first
 * button and 1 for anything else.
 */
#include "entry/entrymessagebox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "shell/cvllanguagemanager.h"

namespace {

// A function-local static is built on first use, so setPresenter works even while other statics
// are still being initialised.
EntryMessageBox::Presenter& presenter() {
    static EntryMessageBox::Presenter instance;
    return instance;
}

void showDefault(const QString& title, const QString& text, bool question, const EntryMessageBox::Reply& reply) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        // No widgets in this process: a question counts as declined.
        if (reply) reply(question ? 1 : 0);
        return;
    }
    auto* box = new QMessageBox(QMessageBox::NoIcon, title, text);
    box->setAttribute(Qt::WA_DeleteOnClose);
    CVLLanguageManager* language = CVLLanguageManager::getInstance();
    QPushButton* first =
        box->addButton(language->text(QStringLiteral("VL10372"), QStringLiteral("确定")), QMessageBox::AcceptRole);
    if (question)
        box->addButton(language->text(QStringLiteral("VL10170"), QStringLiteral("取消")), QMessageBox::RejectRole);
    box->setDefaultButton(first);
    // The lambda copies reply because the caller's reference ends when this function returns, long
    // before the user answers.
    QObject::connect(box, &QMessageBox::finished, box, [box, first, reply] {
        if (reply) reply(box->clickedButton() == first ? 0 : 1);
    });
    box->open();
}

}  // namespace

QString EntryMessageBox::title() {
    return CVLLanguageManager::getInstance()->text(QStringLiteral("VL10522"), QStringLiteral("Velmora"));
}

void EntryMessageBox::showInformation(int id, const QString& text, Reply reply) {
    if (presenter()) return presenter()(id, title(), text, false, std::move(reply));
    showDefault(title(), text, false, reply);
}

void EntryMessageBox::showQuestion(int id, const QString& text, Reply reply) {
    if (presenter()) return presenter()(id, title(), text, true, std::move(reply));
    showDefault(title(), text, true, reply);
}

void EntryMessageBox::setPresenter(Presenter p) { presenter() = std::move(p); }
