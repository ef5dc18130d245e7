#pragma once
// A command sequence with a name: a page's callback sequence (run when a
// sequence node of that name calls back) or key sequence (run when its key
// is pressed).
//
// Archive form: the sequence part, then the version word (current 3,
// accepted 2..3, read before every named sequence while the version read is
// 2 or less) and the name (a pooled text in a CAS project, else a CObString
// object; null for none).
#include "Platform/mfc/Archive.h"
#include "Platform/mfc/String.h"
#include "Sources/CObString.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"

class DynaNamedSeq : public DynaSeq {
    DECLARE_SERIAL(DynaNamedSeq)
public:
    // A null name makes an unnamed sequence.
    explicit DynaNamedSeq(const char* name);
    ~DynaNamedSeq() override;

    // The name; "" for an unnamed sequence.
    const char* GetName() const { return m_pName != nullptr ? static_cast<const char*>(*m_pName) : ""; }

    // The name in double quotes, then the commands as DynaSeq writes them.
    CString DumpSource() const override;
    void Store(CArchive& ar);

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaNamedSeq;

protected:
    DynaNamedSeq() = default;

    CObString* m_pName = nullptr;
};
