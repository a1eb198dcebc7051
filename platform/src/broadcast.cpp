/*
 * Passes each message to all registered receivers, in order of their ids, on the caller's thread.
 * The lock is held throughout, so a receiver must not add, remove or broadcast itself: the mutex
 * isn't recursive.
 */
#include "platform/broadcast.h"

#include <map>
#include <mutex>

namespace platform {

namespace {
std::mutex g_lock;
std::map<int, BroadcastReceiver> g_receivers;
int g_next = 1;
}  // namespace

int AddBroadcastReceiver(BroadcastReceiver receiver) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_receivers.emplace(g_next, std::move(receiver));
    return g_next++;
}

void RemoveBroadcastReceiver(int id) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_receivers.erase(id);
}

void BroadcastMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard<std::mutex> lock(g_lock);
    for (auto& entry : g_receivers) entry.second(message, wParam, lParam);
}

}  // namespace platform
