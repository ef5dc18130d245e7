#pragma once
// The name that every archivable double of a named declaration holds, and
// how it archives it: as a name of the project archive (a pooled text in a
// CAS archive, else a CObString object).
#include <map>
#include <string>

#include "Platform/mfc/Archive.h"
#include "Sources/CObString.h"

namespace doubles {

// The entry of that name, or a null value (also for a null name).
template <typename Value>
Value FindByName(const std::map<std::string, Value>& entries, const char* name) {
    if (name == nullptr) return Value{};
    const auto found = entries.find(name);
    return found == entries.end() ? Value{} : found->second;
}

// A new name string of the text; null for null.
CObString* NewName(const char* text);
// Non-zero when the name is exactly that text (a null name matches nothing).
int HasName(const CObString* name, const char* wanted);
// Writes the name, or replaces it with the one read.
void SerializeName(CArchive& ar, CObString*& name);

}  // namespace doubles

// Defines the archivable double of a declaration class whose header gives it
// a name member m_pName, a constructor from the name, IsNamed and Serialize.
#define DOUBLES_NAMED_DECLARATION(cls)          \
    DOUBLES_NAMED_DECLARATION_WITHOUT_DESTRUCTOR(cls) \
    cls::~cls() { DObject::Kill(m_pName); }
// The same without the destructor, for a double that also forgets what the
// test entered for the object.
#define DOUBLES_NAMED_DECLARATION_WITHOUT_DESTRUCTOR(cls)                                  \
    IMPLEMENT_SERIAL(cls, DObject, 1)                                                      \
    cls::cls(const char* name) : m_pName(doubles::NewName(name)) {}                        \
    int cls::IsNamed(const char* name) const { return doubles::HasName(m_pName, name); } \
    void cls::Serialize(CArchive& ar) { doubles::SerializeName(ar, m_pName); }
