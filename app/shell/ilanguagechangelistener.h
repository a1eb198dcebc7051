// Implemented by widgets that set their texts again after a language switch.
// Called on the UI thread; a listener may add or remove listeners (itself
// included) from inside the call.
#pragma once

class ILanguageChangeListener {
public:
    virtual void onLanguageChanged() = 0;

protected:
    ~ILanguageChangeListener() = default;
};
