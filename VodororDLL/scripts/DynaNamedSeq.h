#pragma once
// A named command sequence of a page script: a callback sequence (run when
// a sequence node of its name calls back) or a key sequence (run when its
// key is pressed).  The page scripts grow the class; the members here are
// those the compiled page script archives and the pages call.
#include "Sources/CObString.h"
#include "VodororDLL/scripts/DynaSeq.h"

class DynaNamedSeq : public DynaSeq {
    DECLARE_SERIAL(DynaNamedSeq)
public:
    explicit DynaNamedSeq(const char* name = nullptr);
    ~DynaNamedSeq() override;

    // The name ("" for none).
    const char* GetName() const;

    void Serialize(CArchive& ar) override;
    static short sm_versionDynaNamedSeq;

protected:
    CObString* m_pName = nullptr;
};
