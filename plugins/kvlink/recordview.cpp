/*
 * Lends out parts of one received record without copying and hands the record back when the last
 * reference goes. Each view holds a reference on the Holder, which in turn holds one on the
 * network.
 */
#include "recordview.h"

#include <cstring>

CRecordView::Holder::Holder(IWNetwork* network, GRAIN_MSG* record) : m_network(network), m_record(record) {
    m_network->AddRef();
}

void CRecordView::Holder::Release() {
    if (m_refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    m_network->ReleaseTcpMessage(m_record->socket, m_record);
    // Dropped after the record, whose return still needs the network.
    m_network->Release();
    delete this;
}

CRecordView::CRecordView(Holder* holder, BYTE* data, DWORD length)
    : m_holder(holder), m_data(data), m_length(length), m_capacity(length) {
    m_holder->AddRef();
}

CRecordView::~CRecordView() { m_holder->Release(); }

HRESULT CRecordView::QueryInterface(REFIID, void** out) {
    if (out != nullptr) *out = nullptr;
    return E_NOINTERFACE;
}

ULONG CRecordView::AddRef() { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }

ULONG CRecordView::Release() {
    const ULONG left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
}

HRESULT CRecordView::SetDataLength(DWORD length) {
    // Capacity is the length the view was made with: a 100-byte view cut to 40 can grow back to
    // 100 but not to 101.
    if (length > m_capacity) return E_INVALIDARG;
    m_length = length;
    return S_OK;
}

HRESULT CRecordView::Write(const void* data, DWORD length) {
    if (length > m_capacity) return E_OUTOFMEMORY;
    if (length > 0) std::memmove(m_data, data, length);
    m_length = length;
    return S_OK;
}

HRESULT CRecordView::Append(const void* data, DWORD length) {
    // m_length stays at or below m_capacity, so this subtraction cannot wrap, as adding the two
    // lengths could.
    if (length > m_capacity - m_length) return E_OUTOFMEMORY;
    if (length > 0) std::memmove(m_data + m_length, data, length);
    m_length += length;
    return S_OK;
}
