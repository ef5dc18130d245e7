#include "Tools/Ordavest/client/OrdavestClient.h"

namespace ordavest::client {

HRESULT CreateServerObject(REFCLSID, REFIID, void** ppv, const ClientOptions&) {
    if (ppv) *ppv = nullptr;
    return E_NOTIMPL;
}

void InstallLocalServerActivator() {}

void ForgetCurrentConnection() {}

}  // namespace ordavest::client
