// The end of a repair run that cannot or must not go on: everything the run
// holds is given back, the reason goes to the log, and the server is asked
// to end right after the call.
#include "Platform/process/Process.h"
#include "Platform/ui/Messages.h"
#include "Platform/ui/Window.h"
#include "Tools/Ordavest/database/ADOEngine.h"
#include "Tools/Ordavest/process/ServerModule.h"

namespace {

// Runs one teardown step; an exception in it stops nothing.
template <typename Step>
void Guarded(Step step) {
    try {
        step();
    } catch (...) {
    }
}

template <typename Interface>
void ReleaseMember(Interface*& member) {
    Guarded([&] {
        Interface* held = member;
        member = nullptr;
        if (held != nullptr) held->Release();
    });
}

}  // namespace

HRESULT CADOEngine::ExitProperly(const char* reason, const char* value1, const char* value2) {
    try {
        Guarded([&] {
            if (m_hProgressBar != nullptr) DestroyWindow(m_hProgressBar);
            m_hProgressBar = nullptr;
        });
        Guarded([&] {
            if (m_hProgressDlg != nullptr) DestroyWindow(m_hProgressDlg);
            m_hProgressDlg = nullptr;
        });
        ReleaseMember(m_ipOldQuery);
        Guarded([&] {
            if (m_ipQuantQuery != nullptr) m_ipQuantQuery->TableUnlock();
        });
        ReleaseMember(m_ipQuantQuery);
        ReleaseMember(m_ipQuantTable);
        ReleaseMember(m_ipOldTable);
        ReleaseMember(m_ipNewTable);
        ReleaseMember(m_ipOldDatabase);
        ReleaseMember(m_ipNewDatabase);

        try {
            WyString line;
            if (reason == nullptr) {
                line = "Ordavest:RepairDatabase - unspecified error!";
            } else if (value1 != nullptr) {
                // The reasons are the run's own formats; the values (paths,
                // names) only ever fill their "%s".
                WyString text;
                text.Format(reason, value1, value2 != nullptr ? value2 : "");
                line.Format("Ordavest:RepairDatabase Error: %s", static_cast<const char*>(text));
            } else {
                line.Format("Ordavest:RepairDatabase Error: %s", reason);
            }
            m_log.Format(-1, "%s", static_cast<const char*>(line));
            // The caller's text too: the reasons of this run, in order (a
            // run starts it empty).
            const WyString before = m_error.GetText();
            m_error.SetText(before.IsEmpty() ? static_cast<const char*>(line)
                                             : static_cast<const char*>(before + " " + line));
        } catch (...) {
            TraceLog::sf_LogException(__LINE__, __FILE__);
        }

        while (!m_lstTableStructures.empty()) m_lstTableStructures.pop_front();
    } catch (...) {
        try {
            m_log.Format(-1, "**************USE_DEFAULT,*EXCEPTION in ExitProperly!!!*****************");
        } catch (...) {
            TraceLog::sf_LogException(__LINE__, __FILE__);
        }
    }
    ordavest::dwShutdownPause.store(0);
    PostThreadMessageA(GetCurrentThreadId(), WM_QUIT, 0, 0);
    return E_FAIL;
}
