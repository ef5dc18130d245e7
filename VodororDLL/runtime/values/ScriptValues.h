#pragma once
// Script numbers: the numbers of compiled scripts that are evaluated for the
// running page.  A Value is a constant; a VarValue a variable of the page; a
// RndValue a number drawn anew from a range at every evaluation.  Lists of
// values (ArrayValue) are the fourth kind.
//
// Archive forms (little-endian; each class writes its version word once per
// archive, and an archive written at or below the per-object limit carries
// it before every object of the class):
//   Value     version 2 (accepted 1..2, per object while <= 1); the value
//             (32-bit signed)
//   VarValue  the Value part, version 4 (accepted 2..4, per object while
//             <= 2); the name (a pooled text of the current project's string
//             pool in a CAS archive, else a CObString object or null);
//             versions 2 and 3 follow it with a Project object, read and
//             dropped
//   RndValue  the Value part (the lower bound), version 2 (accepted 1..2, per
//             object while <= 1); the upper bound (32-bit signed)
#include "Platform/mfc/Archive.h"
#include "Platform/win32/WinTypes.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"

class Page;

class Value : public DObject {
    DECLARE_SERIAL(Value)
public:
    explicit Value(LONG value) : m_lValue(value) {}
    ~Value() override = default;
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;

    virtual LONG GetValue(Page* page);
    virtual int IsArrayValue() const { return 0; }
    // Non-zero for a constant.
    virtual int IsRegularValue() const { return 1; }

    void Serialize(CArchive& ar) override;

    static short sm_versionValue;

protected:
    Value() = default;

    LONG m_lValue = 0;
};

class VarValue : public Value {
    DECLARE_SERIAL(VarValue)
public:
    // The page's variable `name`; null names the variable "".
    explicit VarValue(const char* name);
    ~VarValue() override;

    // The page's variable (Page::GetValue); 0 without a page.
    LONG GetValue(Page* page) override;
    int IsRegularValue() const override { return 0; }
    CString GetName() const;

    void Store(CArchive& ar);
    void Serialize(CArchive& ar) override;

    static short sm_versionVarValue;

protected:
    VarValue() = default;

    CObString* m_pName = nullptr;
};

class RndValue : public Value {
    DECLARE_SERIAL(RndValue)
public:
    RndValue(LONG lower, LONG upper) : Value(lower), m_lUpper(upper) {}
    ~RndValue() override = default;

    // A number from lower to upper, drawn with the runtime's generator
    // (platform::crt::rand) at every call.  An upper bound below the lower
    // (a damaged archive) gives the lower bound.
    LONG GetValue(Page* page) override;
    int IsRegularValue() const override { return 0; }

    void Serialize(CArchive& ar) override;

    static short sm_versionRndValue;

protected:
    RndValue() = default;

    LONG m_lUpper = 0;
};
