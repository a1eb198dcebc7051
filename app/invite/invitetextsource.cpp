/*
 * Swaps text sources, disconnecting the old one before the new one is connected.
 */
#include "invite/invitetextsource.h"

InviteTextSource::~InviteTextSource() { letGo(); }

void InviteTextSource::letGo() {
    if (m_templates != nullptr) QObject::disconnect(m_templates, nullptr, m_receiver, nullptr);
    m_owned.reset();
    m_templates = nullptr;
}

void InviteTextSource::set(DynamicTemplateContentImpl* templates) {
    letGo();
    m_templates = templates;
    if (m_templates != nullptr) m_connect(m_templates);
}

DynamicTemplateContentImpl* InviteTextSource::get() {
    if (m_templates == nullptr) {
        // set() must run before m_owned takes the object: its letGo() resets m_owned and would
        // delete the new source.
        auto made = std::make_unique<DynamicTemplateContentImpl>();
        set(made.get());
        m_owned = std::move(made);
    }
    return m_templates;
}
