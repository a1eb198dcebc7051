#include "home/vlsearchhistoricalimpl.h"

VlSearchHistoricalImpl::VlSearchHistoricalImpl(QObject* parent) : QObject(parent) {}

VlSearchHistoricalImpl::~VlSearchHistoricalImpl() = default;
