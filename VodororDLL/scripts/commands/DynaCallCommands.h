#pragma once
// The commands that call page functions: Call (a value-returning function
// makes the run wait its value in milliseconds) and Wait(Call(...)) (the
// function holds a trigger flag and raises it when the run is to go on).
// A function is offered to the page's component first, then looked up in
// the page class's function tables, from the page's class record along its
// base records; both commands look it up again at every call.
//
// Archive forms (after the DynaCom part):
//   DynaCall      version 5 (accepted 3..5, read before every call while
//                 the version read is 3 or less); version 5: the parameter
//                 (a script string object or null), the function name;
//                 versions 3 and 4: the parameter as a name (read into a
//                 plain script string, "" for none), the function name
//   DynaWaitCall  version 3 (accepted 2..3, per object while <= 2); the
//                 parameter name, the function name
// A name is a pooled text in a CAS project, else a CObString object.
#include <atomic>

#include "Platform/mfc/Archive.h"
#include "Platform/mfc/String.h"
#include "Sources/CObString.h"
#include "VodororDLL/scripts/commands/DynaCom.h"

class SimpString;

class DynaCall : public DynaCom {
    DECLARE_SERIAL(DynaCall)
public:
    // A call of the function without parameter.
    explicit DynaCall(const char* name);
    ~DynaCall() override;

    // The function name; "" when unset.
    CString GetLabel() const { return NameText(m_pName); }
    SimpString* GetParam() const { return m_pParam; }
    // Deletes the old parameter (unless the project owns it) and takes the
    // new one.
    void SetCallParm(SimpString* parameter);

    // Calls the function and drops its value.
    void Execute(Page* page, DynaCloneHandler* handler) override;
    // Calls the function: the value of a value function or of the component;
    // -1 for a function without value and for a function found nowhere
    // (which is reported on "VodororDLL_Error").
    LONG ExecuteValue(Page* page, DynaCloneHandler* handler) override;
    ComType GetComType() const override { return kCall; }
    CString DumpSource() const override;
    void Store(CArchive& ar);

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaCall;

protected:
    DynaCall() = default;

    CObString* m_pName = nullptr;
    SimpString* m_pParam = nullptr;
};

class DynaWaitCall : public DynaCom {
    DECLARE_SERIAL(DynaWaitCall)
public:
    // A waiting call of the function without parameter.
    explicit DynaWaitCall(const char* name);
    ~DynaWaitCall() override;

    CString GetLabel() const { return NameText(m_pName); }
    CString GetParam() const { return NameText(m_pParam); }
    // Sets the parameter text (null: none).
    void SetCallParm(const char* parameter);

    // Does nothing: the interpreter calls the form with the trigger.
    void Execute(Page*, DynaCloneHandler*) override {}
    // Hands the trigger to the page's component or, when no component
    // takes the call, to the page class's waitable function of that name
    // (reported on "VodororDLL_Error" when there is none: the run then waits
    // until the page discards its callback).  A function that raises the
    // trigger later tells the page (Page::CallBackSerializerTriggered); one
    // raised during the call is told here.
    void Execute(Page* page, DynaCloneHandler* handler, std::atomic<int>* trigger);
    ComType GetComType() const override { return kWaitCall; }
    CString DumpSource() const override;
    void Store(CArchive& ar);

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaWaitCall;

protected:
    DynaWaitCall() = default;

    CObString* m_pName = nullptr;
    CObString* m_pParam = nullptr;
};
