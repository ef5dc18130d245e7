#pragma once
// The timing commands: Wait (a time in milliseconds; a negative time waits
// until the page's window has handled the messages queued before) and the
// single-step commands.  The interpreter acts on their kinds (DynaSeq.h):
// StartSingleStep leaves the rest of its sequence as the page's pending
// single step, SingleStep performs the pending step, and a StopSingleStep
// reached by a step lets the rest run normally.
//
// Archive forms (after the DynaCom part; each version word is read before
// every command of the class while the version read is 1):
//   DynaWait                 version 2 (accepted 1..2); the time (32-bit)
//   DynaStartSingleStep,
//   DynaStopSingleStep,
//   DynaSingleStep           version 2 (accepted 1..2); nothing more
#include "Platform/mfc/Archive.h"
#include "Platform/mfc/String.h"
#include "VodororDLL/scripts/commands/DynaCom.h"

class DynaWait : public DynaCom {
    DECLARE_SERIAL(DynaWait)
public:
    explicit DynaWait(LONG time) : m_nTime(time) {}

    LONG GetTime() const { return m_nTime; }

    void Execute(Page*, DynaCloneHandler*) override {}
    // The time.
    LONG ExecuteValue(Page*, DynaCloneHandler*) override { return m_nTime; }
    ComType GetComType() const override { return kWait; }
    CString DumpSource() const override;

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaWait;

protected:
    DynaWait() = default;

    int32_t m_nTime = 0;
};

class DynaStartSingleStep : public DynaCom {
    DECLARE_SERIAL(DynaStartSingleStep)
public:
    DynaStartSingleStep() = default;

    void Execute(Page*, DynaCloneHandler*) override {}
    ComType GetComType() const override { return kStartSingleStep; }
    CString DumpSource() const override { return "StartSingleStep"; }

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaStartSingleStep;
};

class DynaStopSingleStep : public DynaCom {
    DECLARE_SERIAL(DynaStopSingleStep)
public:
    DynaStopSingleStep() = default;

    void Execute(Page*, DynaCloneHandler*) override {}
    ComType GetComType() const override { return kStopSingleStep; }
    CString DumpSource() const override { return "StopSingleStep"; }

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaStopSingleStep;
};

class DynaSingleStep : public DynaCom {
    DECLARE_SERIAL(DynaSingleStep)
public:
    DynaSingleStep() = default;

    // Performs the page's pending single step.
    void Execute(Page* page, DynaCloneHandler* handler) override;
    ComType GetComType() const override { return kSingleStep; }
    CString DumpSource() const override { return "SingleStep"; }

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaSingleStep;
};
