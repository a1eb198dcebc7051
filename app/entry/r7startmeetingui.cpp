#include "entry/r7startmeetingui.h"

R7StartMeetingUI::R7StartMeetingUI(QWidget* parent) : QDialog(parent) { setWindowTitle("Velmora"); }

void R7StartMeetingUI::closeSilently() {
    m_closedSilently = true;
    close();
}
