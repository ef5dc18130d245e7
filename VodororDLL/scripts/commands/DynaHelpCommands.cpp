// Help: its effect, script text and archive.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/scripts/commands/DynaHelpCommands.h"

#include <utility>

#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/widgets/help/ContextHelpManager.h"

// Opens a help topic through ContextHelpManager, keeps the command in archives and turns it back
// into script text. The optional topic decides the path in Execute: a topic is rendered with the
// clone handler and shown, while without one the page script's topic is shown with the override
// set aside by KeptOverride.
IMPLEMENT_SERIAL_VERSION(DynaHelpCom);
IMPLEMENT_SERIAL(DynaHelpCom, DynaCom, 1)

namespace {

constexpr short kHelpVersion = 1;
constexpr short kHelpOldest = 1;
constexpr short kHelpPerObject = 0;

// Puts the override topic back as it was, also when opening help throws.
class KeptOverride {
public:
    // The topic is copied in the initializer, before the body clears the override; the other way
    // round there would be nothing left to restore.
    KeptOverride() : topic_(ContextHelpManager::GetOverrideHelp()) { ContextHelpManager::ClearOverrideHelp(); }
    ~KeptOverride() { ContextHelpManager::SetOverrideHelp(topic_); }
    KeptOverride(const KeptOverride&) = delete;
    KeptOverride& operator=(const KeptOverride&) = delete;

private:
    CString topic_;
};

}  // namespace

DynaHelpCom::~DynaHelpCom() { SimpString::KillHeld(m_pTopic); }

CString DynaHelpCom::GetName(Page* page) const { return SimpString::Char(m_pTopic, page, nullptr); }

void DynaHelpCom::Execute(Page* page, DynaCloneHandler* handler) {
    if (m_pTopic != nullptr) {
        ContextHelpManager::ContextHelp(SimpString::Char(m_pTopic, page, handler));
        return;
    }
    // The page's own topic, past any override.
    KeptOverride kept;
    // Without a page or a page script the topic is empty, and ContextHelp is still called with it.
    DynaPage* script = page != nullptr ? page->GetDynaPage() : nullptr;
    ContextHelpManager::ContextHelp(script != nullptr ? script->GetContexthelp(page) : CString());
}

void DynaHelpCom::Serialize(CArchive& ar) {
    DynaCom::Serialize(ar);
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, sm_versionDynaHelpCom, kHelpVersion);
        ar.WriteObject(m_pTopic);
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionDynaHelpCom, kHelpPerObject, kHelpOldest, kHelpVersion);
    // The new topic is loaded before Replace touches the old one, so a load that throws leaves
    // m_pTopic as it was.
    SimpString* topic = SimpString::LoadHeld(ar);
    Replace(m_pTopic, topic);
}

CString DynaHelpCom::DumpSource() const {
    return m_pTopic != nullptr ? "Help(" + m_pTopic->DumpSource() + ")" : CString("Help()");
}
