// What the two login actions share: the copy of a sign-in reply that
// outlives the SOAP context, its check, and the hand-over to the UI thread,
// where the container and configuration are written and the result reported.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "conference/uimarshal.h"

class CWebService;
class IActionNotify;
class IConfDataContainer;
class ns2__ApiLoginUserRespose;

// The pointers an action shares with its pending reports: Cancel and the
// destructor clear them, so a report that runs later finds nobody.
struct LoginActionState {
    std::mutex mu;
    IConfDataContainer* container = nullptr;
    IActionNotify* notify = nullptr;
    CWebService* webService = nullptr;
    UiMarshalCallback marshal = nullptr;
    // External-account sign-in: the user and account kind of the last Excute.
    std::u16string externalUser;
    int32_t accountType = 1;
};

struct SignInReply {
    std::string keyCode;
    std::string displayName;
    uint32_t userId = 0;
    bool hasServiceAddrs = false;
    std::string serviceAddrs;
    bool hasServiceAppId = false;
    int serviceAppId = 0;
};

// The service's code as a whole decimal int; false when absent or not one.
bool ParseServiceCode(const char* text, int* code);
// Copies a success reply; false when a member the sign-in needs is missing
// (out, keyCode, userId), in which case nothing may be stored.
bool ReadSignInReply(const ns2__ApiLoginUserRespose* out, SignInReply* reply);
// The result word: call result in the high half, service code in the low
// half; never 0 unless both are 0.
int MakeResultWord(int result, int code);

// Sets one of the shared pointers (UI thread).
template <typename T>
void SetActionField(LoginActionState& state, T LoginActionState::*field, const T& value) {
    std::lock_guard<std::mutex> lock(state.mu);
    state.*field = value;
}
// Cancel of an action: clears container, notification and worker, and
// returns the worker the action must still withdraw its callback from.
CWebService* DetachAction(LoginActionState& state);
// Done of an action: nothing more is reported.
void ForgetNotify(LoginActionState& state);

// Runs `work` (storing and reporting) on the UI thread through the marshal
// callback, or at once when the action was given none.
void RunOnUiThread(const std::shared_ptr<LoginActionState>& state, std::function<void(LoginActionState& state)> work);
// Writes a sign-in into container and configuration (UI thread). For an
// external account also the remembered user and account kind.
void StoreSignIn(LoginActionState& state, const SignInReply& reply, bool external);
// Reports through the state's notification, if still set (kind 1).
void ReportLogin(LoginActionState& state, int word);
