/*
 * Connects class names, class records and objects at run time. AFX_CLASSINIT objects enter records
 * in a locked registry, which FromName searches; Store writes a class to an archive as schema and
 * name, and Load reads them back and ends in FromName. IsKindOf and IsSerializable work from the
 * record that the virtual GetRuntimeClass returns. For diagnostics, CDumpContext turns values into
 * text and sends it through Append to one target.
 */
#include "Platform/mfc/Object.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <ostream>
#include <vector>

#include "Platform/mfc/Archive.h"
#include "Platform/mfc/Exceptions.h"

namespace {

// Class names in an archive are shorter than this.
constexpr WORD kMaxClassNameLength = 64;

// The lock guards the vector; the records themselves are statics that the registry refers to but
// does not own.
struct ClassRegistry {
    std::mutex lock;
    std::vector<CRuntimeClass*> classes;
};

// A function-local static, so that registrations made by the static
// initialisers of any translation unit find it constructed.
ClassRegistry& Registry() {
    static ClassRegistry registry;
    return registry;
}

}  // namespace

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* pNewClass) {
    ClassRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.classes.push_back(pNewClass);
}

CObject* CRuntimeClass::CreateObject() const {
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
    // The walk starts at the class itself, so a class counts as derived from itself. A null
    // pBaseClass gives FALSE.
    for (const CRuntimeClass* p = this; p; p = p->m_pBaseClass)
        if (p == pBaseClass) return TRUE;
    return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR lpszClassName) {
    if (!lpszClassName) return nullptr;
    ClassRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // Searched in order of registration, so the first of two records with equal names is the one
    // found.
    for (CRuntimeClass* p : registry.classes)
        if (std::strcmp(p->m_lpszClassName, lpszClassName) == 0) return p;
    return nullptr;
}

void CRuntimeClass::Store(CArchive& ar) const {
    // The terminator is not counted: "CObject" is stored as length 7 and seven bytes.
    const WORD nLen = static_cast<WORD>(std::strlen(m_lpszClassName));
    ar << static_cast<WORD>(m_wSchema) << nLen;
    ar.Write(m_lpszClassName, nLen);
}

CRuntimeClass* CRuntimeClass::Load(CArchive& ar, UINT* pwSchemaNum) {
    WORD wSchema = 0;
    WORD nLen = 0;
    ar >> wSchema >> nLen;
    *pwSchemaNum = wSchema;
    // Leaves room for the terminator: a name of 63 characters fills indexes 0 to 62 and the zero
    // goes to index 63.
    if (nLen >= kMaxClassNameLength) return nullptr;
    char szClassName[kMaxClassNameLength];
    // A short read means the archive ended inside the name, and no lookup is made with a partial
    // one.
    if (ar.Read(szClassName, nLen) != nLen)
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    szClassName[nLen] = '\0';
    return FromName(szClassName);
}

// constinit has the record ready before any dynamic initialiser runs, so registrations and derived
// records can point to it at once.
constinit CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF,
                                                 nullptr, nullptr};
static const AFX_CLASSINIT afxClassInitCObject(RUNTIME_CLASS(CObject));

CRuntimeClass* CObject::GetRuntimeClass() const { return RUNTIME_CLASS(CObject); }

void CObject::Serialize(CArchive&) {}

void CObject::AssertValid() const {}

void CObject::Dump(CDumpContext& dc) const {
    dc << "a " << GetRuntimeClass()->m_lpszClassName << " at " << static_cast<const void*>(this) << "\n";
}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }

BOOL CObject::IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFF; }

void CDumpContext::Append(const std::string& text) {
    // Each constructor sets exactly one of the two pointers, so a null string pointer means that
    // the stream is there.
    if (m_pString) m_pString->append(text);
    else *m_pStream << text;
}

CDumpContext& CDumpContext::operator<<(LPCSTR lpsz) {
    Append(lpsz ? lpsz : "(null)");
    return *this;
}

CDumpContext& CDumpContext::operator<<(const void* lp) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", lp);
    Append(text);
    return *this;
}

CDumpContext& CDumpContext::operator<<(const CObject* pOb) {
    // Dump is virtual, so the object's own class decides the text.
    if (pOb) pOb->Dump(*this);
    else Append("NULL");
    return *this;
}

CDumpContext& CDumpContext::operator<<(const CObject& ob) { return *this << &ob; }
CDumpContext& CDumpContext::operator<<(int n) { Append(std::to_string(n)); return *this; }
CDumpContext& CDumpContext::operator<<(UINT n) { Append(std::to_string(n)); return *this; }
CDumpContext& CDumpContext::operator<<(SHORT n) { return *this << static_cast<int>(n); }
CDumpContext& CDumpContext::operator<<(WORD n) { return *this << static_cast<UINT>(n); }
// Widened to a number first: a BYTE of 65 appears as 65, not as the letter A.
CDumpContext& CDumpContext::operator<<(BYTE n) { return *this << static_cast<UINT>(n); }
// std::to_string writes six decimals, so 0.5 appears as 0.500000.
CDumpContext& CDumpContext::operator<<(double d) { Append(std::to_string(d)); return *this; }
