#pragma once
// The component category manager: categories and the classes that implement
// them, kept under HKEY_CLASSES_ROOT as the system keeps them:
//   "Component Categories\{catid}"   value "<lcid in hex>" := description
//   "CLSID\{clsid}\Implemented Categories\{catid}"
//   "CLSID\{clsid}\Required Categories\{catid}"
// Created with CoCreateInstance(CLSID_StdComponentCategoriesMgr); one object
// answers ICatRegister and ICatInformation.
#include "Platform/com/Unknown.h"

typedef GUID CATID;
typedef const GUID& REFCATID;
typedef uint32_t LCID;

struct CATEGORYINFO {
    CATID catid;
    LCID lcid;
    OLECHAR szDescription[128];
};

inline constexpr CLSID CLSID_StdComponentCategoriesMgr =
    platform::GuidFromText("{0002E005-0000-0000-C000-000000000046}");
inline constexpr IID IID_IEnumGUID = platform::GuidFromText("{0002E000-0000-0000-C000-000000000046}");
inline constexpr IID IID_ICatRegister = platform::GuidFromText("{0002E012-0000-0000-C000-000000000046}");
inline constexpr IID IID_ICatInformation = platform::GuidFromText("{0002E013-0000-0000-C000-000000000046}");

struct IEnumGUID : IUnknown {
    // Up to celt ids; S_OK when all came, S_FALSE when fewer.
    virtual HRESULT STDMETHODCALLTYPE Next(ULONG celt, GUID* rgelt, ULONG* pceltFetched) = 0;
    virtual HRESULT STDMETHODCALLTYPE Skip(ULONG celt) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone(IEnumGUID** ppenum) = 0;

protected:
    ~IEnumGUID() = default;
};
typedef IEnumGUID IEnumCLSID;

struct ICatRegister : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE RegisterCategories(ULONG cCategories, CATEGORYINFO rgCategoryInfo[]) = 0;
    virtual HRESULT STDMETHODCALLTYPE UnRegisterCategories(ULONG cCategories, CATID rgcatid[]) = 0;
    virtual HRESULT STDMETHODCALLTYPE RegisterClassImplCategories(REFCLSID rclsid, ULONG cCategories,
                                                                  CATID rgcatid[]) = 0;
    virtual HRESULT STDMETHODCALLTYPE UnRegisterClassImplCategories(REFCLSID rclsid, ULONG cCategories,
                                                                    CATID rgcatid[]) = 0;
    virtual HRESULT STDMETHODCALLTYPE RegisterClassReqCategories(REFCLSID rclsid, ULONG cCategories,
                                                                 CATID rgcatid[]) = 0;
    virtual HRESULT STDMETHODCALLTYPE UnRegisterClassReqCategories(REFCLSID rclsid, ULONG cCategories,
                                                                   CATID rgcatid[]) = 0;

protected:
    ~ICatRegister() = default;
};

struct ICatInformation : IUnknown {
    // Not offered: E_NOTIMPL (the enumeration record of categories is not
    // needed by anything here).
    virtual HRESULT STDMETHODCALLTYPE EnumCategories(LCID lcid, IUnknown** ppenumCategoryInfo) = 0;
    // The description in a block from CoTaskMemAlloc; CAT_E_CATIDNOEXIST
    // for an unknown category.  Any locale gives the first description.
    virtual HRESULT STDMETHODCALLTYPE GetCategoryDesc(REFCATID rcatid, LCID lcid, LPOLESTR* pszDesc) = 0;
    // The classes that implement every category of rgcatidImpl (all classes
    // with cImplemented (ULONG)-1) and require only categories of rgcatidReq
    // ((ULONG)-1: any).
    virtual HRESULT STDMETHODCALLTYPE EnumClassesOfCategories(ULONG cImplemented, CATID rgcatidImpl[],
                                                              ULONG cRequired, CATID rgcatidReq[],
                                                              IEnumGUID** ppenumClsid) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsClassOfCategories(REFCLSID rclsid, ULONG cImplemented, CATID rgcatidImpl[],
                                                          ULONG cRequired, CATID rgcatidReq[]) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumImplCategoriesOfClass(REFCLSID rclsid, IEnumGUID** ppenumCatid) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumReqCategoriesOfClass(REFCLSID rclsid, IEnumGUID** ppenumCatid) = 0;

protected:
    ~ICatInformation() = default;
};

template <>
struct platform::com::InterfaceTraits<IEnumGUID> : platform::com::InterfaceIs<IID_IEnumGUID> {};
template <>
struct platform::com::InterfaceTraits<ICatRegister> : platform::com::InterfaceIs<IID_ICatRegister> {};
template <>
struct platform::com::InterfaceTraits<ICatInformation> : platform::com::InterfaceIs<IID_ICatInformation> {};

constexpr HRESULT CAT_E_CATIDNOEXIST = static_cast<HRESULT>(0x80040160u);

namespace platform::com {

// The class object of the category manager, with one reference for the
// caller.
IClassFactory* ComponentCategoriesClassObject();

}  // namespace platform::com
