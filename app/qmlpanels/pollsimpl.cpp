/*
 * Manages one heap object: createInstance makes it only if absent, and destroyInstance resets the
 * pointer so it can be made again.
 */
#include "qmlpanels/pollsimpl.h"

namespace {
PollsImpl* g_instance = nullptr;
}

PollsImpl* PollsImpl::createInstance() {
    if (g_instance == nullptr) g_instance = new PollsImpl;
    return g_instance;
}

PollsImpl* PollsImpl::getInstance() { return g_instance; }

void PollsImpl::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

PollsImpl::PollsImpl(QObject* parent) : QObject(parent) {}

PollsImpl::~PollsImpl() = default;
