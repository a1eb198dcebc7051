#include "login/welcomebasedlg.h"

#include "widgetkit/focuser.h"

WelcomeBaseDlg::WelcomeBaseDlg(QWidget* parent) : QDialog(parent) {}

void WelcomeBaseDlg::showAndActivate() { Focuser(this).show(); }

void WelcomeBaseDlg::rejectAndClose() {
    reject();
    close();
}
