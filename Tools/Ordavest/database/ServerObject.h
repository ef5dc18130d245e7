#pragma once
// The common part of the server's four classes: IUnknown over the listed
// interfaces, a module lock from construction to destruction (so the server
// knows how many objects live), and the IDispatch slots.  Late binding is
// not offered: there is no type library, so GetTypeInfoCount answers 0 and
// the other three slots E_NOTIMPL.
#include "Interfaces/Ordavest.h"
#include "Platform/com/ComObject.h"
#include "Tools/Ordavest/process/ServerModule.h"

namespace ordavest {

// The answer of every method of an object bound to no database.
inline constexpr HRESULT kUnbound = E_FAIL;

template <class... Interfaces>
class ServerObject : public platform::com::ComObject<Interfaces...> {
public:
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override {
        if (pctinfo == nullptr) return E_POINTER;
        *pctinfo = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override {
        if (ppTInfo != nullptr) *ppTInfo = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

protected:
    ServerObject() { ServerModule::Instance().Lock(); }
    ~ServerObject() override { ServerModule::Instance().Unlock(); }
};

}  // namespace ordavest
