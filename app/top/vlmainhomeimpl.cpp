/*
 * Passes each button press on to the application's SystemImpl, which is looked up again at every
 * call rather than stored; when the lookup returns null, the press does nothing.
 */
#include "top/vlmainhomeimpl.h"

#include "top/systemimpl.h"
#include "top/velmoraapp.h"

VlMainHomeImpl::VlMainHomeImpl(QObject* parent) : QObject(parent) {}

VlMainHomeImpl::~VlMainHomeImpl() = default;

void VlMainHomeImpl::startMeeting() {
    if (SystemImpl* system = VelmoraApp::systemImpl()) system->startMeeting();
}

void VlMainHomeImpl::scheduleMeeting() {
    if (SystemImpl* system = VelmoraApp::systemImpl()) system->scheduleMeeting();
}

void VlMainHomeImpl::joinMeeting() {
    if (SystemImpl* system = VelmoraApp::systemImpl()) system->joinMeeting();
}

void VlMainHomeImpl::addContacts() {
    if (SystemImpl* system = VelmoraApp::systemImpl()) system->addContacts();
}
