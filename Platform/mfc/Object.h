#pragma once
// The root of the MFC-style class tree: CObject with run-time class records,
// dynamic creation by class name and the class macros that archived classes
// use.  Class records are constant-initialised statics; every IMPLEMENT_*
// macro also enters its class into one process-wide registry, which
// CRuntimeClass::FromName (and so CArchive, when it meets a class name)
// searches.
#include <iosfwd>
#include <string>

#include "Platform/win32/WinTypes.h"

class CObject;
class CArchive;
class CDumpContext;

struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;                     // 0xFFFF unless the class is serial
    CObject* (*m_pfnCreateObject)();    // null unless the class is dynamically creatable
    CRuntimeClass* m_pBaseClass;        // null only for CObject

    // A new object made through the class's own operator new; null when the
    // class cannot be created dynamically.
    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;

    // The registered class of exactly this name, or null.
    static CRuntimeClass* FromName(LPCSTR lpszClassName);

    // A new-class record's body: WORD schema, WORD name length, the name.
    void Store(CArchive& ar) const;
    // Reads a record written by Store and answers the registered class of
    // that name, or null when no class carries it (or the name is 64
    // characters or longer); the stored schema goes to *pwSchemaNum.
    static CRuntimeClass* Load(CArchive& ar, UINT* pwSchemaNum);
};

// Registers a class record; the IMPLEMENT_* macros define one per class.
struct AFX_CLASSINIT {
    explicit AFX_CLASSINIT(CRuntimeClass* pNewClass);
};

class CObject {
public:
    static CRuntimeClass classCObject;

    virtual ~CObject() = default;

    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual void Serialize(CArchive& ar);
    virtual void AssertValid() const;
    virtual void Dump(CDumpContext& dc) const;

    BOOL IsKindOf(const CRuntimeClass* pClass) const;
    BOOL IsSerializable() const;

protected:
    CObject() = default;
    // Copying is for derived classes that define it (exceptions, strings);
    // CObject itself carries no state.
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

// Diagnostic text output for Dump: into a string or a stream.
class CDumpContext {
public:
    explicit CDumpContext(std::string& target) : m_pString(&target) {}
    explicit CDumpContext(std::ostream& target) : m_pStream(&target) {}
    CDumpContext(const CDumpContext&) = delete;
    CDumpContext& operator=(const CDumpContext&) = delete;

    CDumpContext& operator<<(LPCSTR lpsz);
    CDumpContext& operator<<(const void* lp);
    CDumpContext& operator<<(const CObject* pOb);  // the object's Dump, or "NULL"
    CDumpContext& operator<<(const CObject& ob);
    CDumpContext& operator<<(int n);
    CDumpContext& operator<<(UINT n);
    CDumpContext& operator<<(SHORT n);
    CDumpContext& operator<<(WORD n);
    CDumpContext& operator<<(BYTE n);
    CDumpContext& operator<<(double d);

private:
    void Append(const std::string& text);

    std::string* m_pString = nullptr;
    std::ostream* m_pStream = nullptr;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                 \
public:                                             \
    static CRuntimeClass class##class_name;         \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();

// Also declares the extraction of a pointer to the class, which reads with
// ReadObject(RUNTIME_CLASS(class_name)).
#define DECLARE_SERIAL(class_name)  \
    DECLARE_DYNCREATE(class_name)   \
    friend CArchive& operator>>(CArchive& ar, class_name*& pOb);

#define AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)              \
    constinit CRuntimeClass class_name::class##class_name = {                                 \
        #class_name, static_cast<int>(sizeof(class_name)), wSchema, pfnNew,                   \
        RUNTIME_CLASS(base_class_name)};                                                      \
    static const AFX_CLASSINIT afxClassInit##class_name(RUNTIME_CLASS(class_name));           \
    CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)               \
    CObject* class_name::CreateObject() { return new class_name; }    \
    AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

// Needs CArchive's definition (Platform/mfc/Archive.h) where it is used.
#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                                \
    CObject* class_name::CreateObject() { return new class_name; }                           \
    AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, class_name::CreateObject) \
    [[maybe_unused]] CArchive& operator>>(CArchive& ar, class_name*& pOb) {                   \
        pOb = static_cast<class_name*>(ar.ReadObject(RUNTIME_CLASS(class_name)));             \
        return ar;                                                                            \
    }
