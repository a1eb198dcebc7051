#include "home/vlmeetinglistsearchimpl.h"

VlMeetingListSearchImpl::VlMeetingListSearchImpl(QObject* parent) : QObject(parent) {}

VlMeetingListSearchImpl::~VlMeetingListSearchImpl() = default;
