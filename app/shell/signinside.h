// ISignInSide: what the IM side asks of sign-in. The top implements it;
// SignInSide:: is how a caller asks: nothing is done while none is installed.
//
// Thread: the UI thread.
#pragma once

class ISignInSide {
public:
    // Signs the user out, keeping automatic sign-in on next start or not.
    virtual void signOut(bool keepAutoLogin) = 0;

protected:
    ~ISignInSide() = default;
};

namespace SignInSide {
// The object must outlive every call (the top's); null takes it out.
void install(ISignInSide* side);

void signOut(bool keepAutoLogin);
}  // namespace SignInSide
