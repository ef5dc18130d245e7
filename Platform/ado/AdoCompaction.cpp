#include "Platform/ado/AdoCompaction.h"

namespace platform::ado {

HRESULT DatabaseOpenLock::Acquire(const std::string&) { return E_NOTIMPL; }
void DatabaseOpenLock::Release() {}
HRESULT DatabaseCompactionLock::TryAcquire(const std::string&) { return E_NOTIMPL; }
void DatabaseCompactionLock::Release() {}
HRESULT CompactInto(const std::string&, const std::string&) { return E_NOTIMPL; }
HRESULT CheckIntegrity(const std::string&) { return E_NOTIMPL; }

}  // namespace platform::ado
