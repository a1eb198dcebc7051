/*
 * Keeps one process-wide mail sender: createInstance makes it, destroyInstance frees it, and
 * getInstance returns null outside that span instead of creating one.
 */
#include "invite/sendemailmgr.h"

namespace {
SendEmailMgr* g_instance = nullptr;
}

SendEmailMgr* SendEmailMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new SendEmailMgr;
    return g_instance;
}

SendEmailMgr* SendEmailMgr::getInstance() { return g_instance; }

void SendEmailMgr::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

SendEmailMgr::SendEmailMgr(QObject* parent) : QObject(parent), m_impl(new SendEmailImpl(this)) {}

SendEmailMgr::~SendEmailMgr() = default;
