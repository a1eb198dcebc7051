#include "entry/weburlmeet.h"

#include <QDebug>

#include "shell/vlsignaler.h"

WebUrlMeet::WebUrlMeet(QObject* parent) : QObject(parent) {}

void WebUrlMeet::startListener() { m_listenerStarted = true; }

void WebUrlMeet::webUrlProcess(const QString& link) {
    ++m_processed;
    // A link carries account and room passwords: only its size is logged.
    qDebug() << "WebUrlMeet::webUrlProcess, link of" << link.size() << "characters";
    emit VLSignaler::getInstance()->sig_ui_statusChange(StatusChange(UiWelcome, true, false));
}
