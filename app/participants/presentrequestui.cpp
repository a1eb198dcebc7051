/*
 * Keeps pending requests without duplicates: a repeated request moves to the end.
 */
#include "participants/presentrequestui.h"

PresentRequestUI::PresentRequestUI(QWidget* parent) : QWidget(parent) {}

void PresentRequestUI::setUserDataState(DWORD userId, BYTE dataState) {
    m_requests.removeAll(userId);
    if (dataState == 1) m_requests.append(userId);
}
