/*
 * Gives CString's assignments and concatenations the CObString type, and archives the text behind
 * a version word shared by all objects of the class. Each operator hands its work to the CString
 * base. Serialize relies on SerialInit to decide whether the word is written or read for a given
 * object.
 */
#include "Sources/CObString.h"
#include "Sources/RuntimeServices.h"

IMPLEMENT_SERIAL_VERSION(CObString);

IMPLEMENT_SERIAL(CObString, DObject, 1)

CObString* CObString::ReadOwned(CArchive& ar) {
    return static_cast<CObString*>(ar.ReadOwnedObject(RUNTIME_CLASS(CObString)));
}

CObString& CObString::operator=(const CString& text) {
    // The qualified name is essential: a plain assignment here would call this operator again
    // without end.
    CString::operator=(text);
    return *this;
}

CObString& CObString::operator=(char ch) {
    CString::operator=(ch);
    return *this;
}

CObString& CObString::operator=(LPCSTR text) {
    CString::operator=(text);
    return *this;
}

CObString& CObString::operator=(const unsigned short* text) {
    CString::operator=(text);
    return *this;
}

CObString& CObString::operator=(const unsigned char* text) {
    CString::operator=(text);
    return *this;
}

CObString& CObString::operator+=(const CString& text) {
    CString::operator+=(text);
    return *this;
}

CObString& CObString::operator+=(char ch) {
    CString::operator+=(ch);
    return *this;
}

CObString& CObString::operator+=(LPCSTR text) {
    CString::operator+=(text);
    return *this;
}

CObString operator+(const CObString& a, const CObString& b) {
    // The casts select CString's operator; without them this one would call itself.
    return static_cast<const CString&>(a) + static_cast<const CString&>(b);
}

CObString operator+(const CObString& a, LPCSTR b) { return static_cast<const CString&>(a) + b; }

CObString operator+(LPCSTR a, const CObString& b) { return a + static_cast<const CString&>(b); }

CObString operator+(const CObString& a, char ch) { return static_cast<const CString&>(a) + ch; }

void CObString::Serialize(CArchive& ar) {
    CString& text = *this;
    if (ar.IsStoring()) {
        if (!RuntimeStoresArchives()) return;
        // Written only while the shared word is -1: the first string stores 2 and its text, later
        // ones their text alone until the word is reset.
        SerialInit::StoreVersion(ar, sm_versionCObString, 2);
        ar << text;
    } else {
        // Versions 1 and 2 hold the same text.
        SerialInit::LoadVersion(ar, sm_versionCObString, 1, 1, 2);
        ar >> text;
    }
}

void CObString::Dump(CDumpContext& dc) const {
    DObject::Dump(dc);
    dc << "= \"" << static_cast<LPCSTR>(*this) << "\"\n";
}
