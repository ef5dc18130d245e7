#pragma once
// Bubbles on pages.  A page script places a project's bubble (Bubble.h) on
// its page under a name (DynaBubble); the command Bubble(name, lines...)
// (DynaBubbleCom with its DynaBubbleComLines) shows it with the command's
// texts, and the kill-bubble command or the page's end takes it away.
//
// What a shown bubble holds (its picture, one text object per bubble line,
// the showing command's lines, whether a text-delay timer is pending) is
// kept per page, not in the declaration, which the page script shares with
// every page that runs it: showing on a second page builds anew, and a page
// that ends drops its bubbles (staticPageEnds), deleting their text
// objects.  Hiding deletes the text objects too.
//
// Archive forms:
//   DynaBubble         version 7 (accepted 1..7, read before every bubble
//                      while the version read is 3 or less): versions 6 and
//                      7: the group name (a script string object); versions
//                      2 to 6: a DynaSeq object, read and dropped; the name
//                      (a name of the project archive), the bubble (a
//                      script string object), x, y, z order (16-bit each);
//                      versions 1 to 4: one 16-bit word, read and dropped
//   DynaBubbleCom      after the DynaCom part, version 2 (accepted 1..2, per
//                      object while <= 1): the bubble name (a script string
//                      object), the lines as DynaBubbleComLine objects, ended
//                      by a null object
//   DynaBubbleComLine  version 2 (accepted 1..2, per object while <= 1): the
//                      text (a script string object), x and y offset (16-bit)
#include "Platform/mfc/Archive.h"
#include "Platform/mfc/Collections.h"
#include "Platform/mfc/String.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"
#include "VodororDLL/scripts/commands/DynaCom.h"

class Page;
class SimpString;

class DynaBubbleComLine : public DObject {
    DECLARE_SERIAL(DynaBubbleComLine)
public:
    // Takes the text (null: an empty line).
    DynaBubbleComLine(SimpString* text, short x, short y);
    ~DynaBubbleComLine() override;
    DynaBubbleComLine(const DynaBubbleComLine&) = delete;
    DynaBubbleComLine& operator=(const DynaBubbleComLine&) = delete;

    // The text rendered for the page.
    CString GetText(Page* page) const;
    short GetXOffset() const { return m_sXOffset; }
    short GetYOffset() const { return m_sYOffset; }
    // The text's source, then "(x, y)" when the offsets are not (0, 0).
    CString DumpSource() const;

    void Serialize(CArchive& ar) override;
    static short sm_versionDynaBubbleComLine;

protected:
    DynaBubbleComLine() = default;

    SimpString* m_pText = nullptr;
    short m_sXOffset = 0;
    short m_sYOffset = 0;
};

class Page;

class DynaBubble : public DObject {
    DECLARE_SERIAL(DynaBubble)
public:
    explicit DynaBubble(const char* name = nullptr);
    ~DynaBubble() override;
    DynaBubble(const DynaBubble&) = delete;
    DynaBubble& operator=(const DynaBubble&) = delete;

    // Non-zero when the declaration has exactly that name.
    int IsNamed(const char* name) const;
    const char* GetName() const;

    // Take over the string, freeing the previous one.  The group name is
    // kept and archived; showing does not use it.
    void SetBubble(SimpString* bubble);
    void SetGroupName(SimpString* group);
    void SetPos(short x, short y);
    void SetZOrder(short z);

    // Shows the bubble on the page with the command's lines, or, when it is
    // shown there already, gives it these lines (shown at once unless a
    // text delay is still pending).  The lines stay the command's.
    void Activate(Page* page, CObList* lines);
    // Takes the bubble away from the page: its picture switches to the
    // to-die sequence, or goes at once without one; its texts go.
    void Deactivate(Page* page);
    // Shows the current lines in the text objects: surplus text objects are
    // emptied, surplus lines ignored.
    void Timer(Page* page);

    // The page ends: its bubbles are dropped.
    static void staticPageEnds(Page* page);
    // A command's line list goes: bubbles showing it forget it.
    static void staticLinesGo(const CObList* lines);

    CString DumpSource() const;
    void Store(CArchive& ar);

    void Serialize(CArchive& ar) override;
    static short sm_versionDynaBubble;

protected:
    CObString* m_pName = nullptr;
    SimpString* m_pBubble = nullptr;
    SimpString* m_pGroupName = nullptr;
    short m_sX = 0;
    short m_sY = 0;
    short m_sZOrder = 0;
};

class DynaBubbleCom : public DynaCom {
    DECLARE_SERIAL(DynaBubbleCom)
public:
    // Takes the bubble name (null: none).
    explicit DynaBubbleCom(SimpString* name);
    ~DynaBubbleCom() override;

    void AddLine(DynaBubbleComLine* line);
    CObList* GetLineList() { return &m_Lines; }

    // Shows the page script's bubble of the rendered name with this
    // command's lines; nothing when the script has none.
    void Execute(Page* page, DynaCloneHandler* handler) override;
    ComType GetComType() const override { return kBubble; }
    CString DumpSource() const override;

    void Serialize(CArchive& ar) override;
    static short sm_versionDynaBubbleCom;

protected:
    DynaBubbleCom() = default;
    void KillLines();

    SimpString* m_pName = nullptr;
    CObList m_Lines{10};
};
