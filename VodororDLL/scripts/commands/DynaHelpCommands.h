#pragma once
// The help command: Help("topic") opens a help topic through the context
// help (ContextHelpManager.h); Help() opens the page's own topic, also
// while an override topic is set, and leaves the override as it was.
//
// Archive form (after the DynaCom part): version 1 (accepted 1); the topic
// (a script string object, null for none).
#include "Platform/mfc/Archive.h"
#include "Platform/mfc/String.h"
#include "VodororDLL/scripts/commands/DynaCom.h"

class SimpString;

class DynaHelpCom : public DynaCom {
    DECLARE_SERIAL(DynaHelpCom)
public:
    // Takes the topic (null: the page's own).
    explicit DynaHelpCom(SimpString* topic) : m_pTopic(topic) {}
    ~DynaHelpCom() override;

    // The topic rendered for the page without clone handler ("" for none).
    CString GetName(Page* page) const;

    void Execute(Page* page, DynaCloneHandler* handler) override;
    ComType GetComType() const override { return kHelp; }
    // "Help(" and the topic as script text, ")"; "Help()" without topic.
    CString DumpSource() const override;

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaHelpCom;

protected:
    DynaHelpCom() = default;

    SimpString* m_pTopic = nullptr;
};
