// InviteTextSource: where a calendar view-model gets the meeting's invitation
// text. Either a source handed in (borrowed; tests hand in one that asks the
// local web service) or, when none was, one made on first use and owned. The
// source's copyTemplateResult reaches the view-model's slot while the
// view-model holds it; a source let go of is disconnected first.
//
// Thread: the UI thread (that of the view-model).
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "invite/dynamictemplatecontentimpl.h"

class InviteTextSource {
public:
    template <class Receiver>
    InviteTextSource(Receiver* receiver, void (Receiver::*slot)(uint, bool, QString))
        : m_receiver(receiver), m_connect([receiver, slot](DynamicTemplateContentImpl* templates) {
              QObject::connect(templates, &DynamicTemplateContentImpl::copyTemplateResult, receiver, slot);
          }) {}
    ~InviteTextSource();
    InviteTextSource(const InviteTextSource&) = delete;
    InviteTextSource& operator=(const InviteTextSource&) = delete;

    // Takes `templates` (borrowed; null for none) in place of the current
    // source, which is let go of (and deleted when it was made here).
    void set(DynamicTemplateContentImpl* templates);
    // The current source; one is made, and owned, when there is none.
    DynamicTemplateContentImpl* get();

private:
    void letGo();

    QObject* m_receiver;
    std::function<void(DynamicTemplateContentImpl*)> m_connect;
    DynamicTemplateContentImpl* m_templates = nullptr;
    std::unique_ptr<DynamicTemplateContentImpl> m_owned;  // m_templates, when made here
};
