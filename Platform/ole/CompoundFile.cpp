#include "Platform/ole/Storage.h"

HRESULT StgOpenStorage(const OLECHAR*, IStorage*, DWORD, SNB, DWORD, IStorage** ppstgOpen) {
    if (ppstgOpen != nullptr) *ppstgOpen = nullptr;
    return STG_E_UNIMPLEMENTEDFUNCTION;
}
HRESULT StgCreateDocfile(const OLECHAR*, DWORD, DWORD, IStorage** ppstgOpen) {
    if (ppstgOpen != nullptr) *ppstgOpen = nullptr;
    return STG_E_UNIMPLEMENTEDFUNCTION;
}
HRESULT StgOpenStorageOnILockBytes(ILockBytes*, IStorage*, DWORD, SNB, DWORD, IStorage** ppstgOpen) {
    if (ppstgOpen != nullptr) *ppstgOpen = nullptr;
    return STG_E_UNIMPLEMENTEDFUNCTION;
}
HRESULT StgCreateDocfileOnILockBytes(ILockBytes*, DWORD, DWORD, IStorage** ppstgOpen) {
    if (ppstgOpen != nullptr) *ppstgOpen = nullptr;
    return STG_E_UNIMPLEMENTEDFUNCTION;
}
HRESULT CreateILockBytesOnHGlobal(HGLOBAL, BOOL, ILockBytes** pplkbyt) {
    if (pplkbyt != nullptr) *pplkbyt = nullptr;
    return E_NOTIMPL;
}
HRESULT GetHGlobalFromILockBytes(ILockBytes*, HGLOBAL* phglobal) {
    if (phglobal != nullptr) *phglobal = nullptr;
    return E_INVALIDARG;
}
