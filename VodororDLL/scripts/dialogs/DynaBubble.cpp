// Page bubbles: the declaration, the showing command and its lines, and
// the bubbles shown on each page.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/scripts/dialogs/DynaBubble.h"

#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "VodororDLL/richtext/TextObject.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/ObjectFunctions.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/dialogs/Bubble.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"

// Shows project bubbles on pages and keeps track of what is shown where. DynaBubbleCom::Execute
// looks up the DynaBubble in the page's script and passes its own line list to Activate, which
// builds a ShownBubble record with the picture and the text objects. The records sit in one static
// map keyed by declaration and page, and a timer fills in the texts later when the project bubble
// has a delay. Deactivate, staticPageEnds and the destructor remove records. A record borrows the
// command's lines, so a command must call staticLinesGo before it frees them.
IMPLEMENT_SERIAL_VERSION(DynaBubble);
IMPLEMENT_SERIAL_VERSION(DynaBubbleCom);
IMPLEMENT_SERIAL_VERSION(DynaBubbleComLine);
IMPLEMENT_SERIAL(DynaBubble, DObject, 1)
IMPLEMENT_SERIAL(DynaBubbleCom, DynaCom, 1)
IMPLEMENT_SERIAL(DynaBubbleComLine, DObject, 1)

namespace {

constexpr short kDynaBubbleVersion = 7;
constexpr short kDynaBubbleOldest = 1;
// Two bubbles stored as version 3 have a version word each; from version 4 on only the first has
// one.
constexpr short kDynaBubblePerObject = 3;
constexpr short kDynaBubbleFirstGroup = 6;  // versions from here hold the group name
constexpr short kDynaBubbleFirstSeq = 2;    // versions 2..6 hold a dropped sequence
constexpr short kDynaBubbleLastSeq = 6;
constexpr short kDynaBubbleLastExtra = 4;  // versions up to here end in a dropped word
// Both DynaBubbleCom and DynaBubbleComLine use these three limits, so changing one changes the
// archive form of both classes.
constexpr short kComLineVersion = 2;
constexpr short kComLineOldest = 1;
constexpr short kComLinePerObject = 1;

// A bubble shown on one page.
struct ShownBubble {
    ActiveObject* object = nullptr;  // the picture; null without one or once killed
    std::vector<TextObject*> texts;  // one per bubble line, owned
    CObList* lines = nullptr;        // the showing command's, not owned
    bool delayStarted = false;       // a text-delay timer is pending
    DWORD token = 0;                 // the pending timer's datum
};

using ShownKey = std::pair<const DynaBubble*, Page*>;

// The bubbles shown, by declaration and page.  Page thread only.
std::map<ShownKey, ShownBubble>& ShownBubbles() {
    // Pictures hold the address of their record as callback data. A std::map leaves its elements
    // in place when others come or go; a container that moves them would leave those addresses
    // dangling.
    static std::map<ShownKey, ShownBubble> shown;
    return shown;
}

// Zero is skipped because it marks a record that never had a timer: after 4294967295 the counter
// wraps to 0 and the next token is 1.
DWORD NextBubbleToken() {
    static DWORD last = 0;
    if (++last == 0) ++last;
    return last;
}

// The picture's kill callback: the runtime killed it, the bubble forgets it.
void ObjectKilled(void* data, ActiveObject* dying, bool, std::map<CString, ActiveObject*>::iterator) {
    auto* shown = static_cast<ShownBubble*>(data);
    if (shown->object == dying) shown->object = nullptr;
}

// Lets the picture go without touching it further and deletes the texts.
void Release(ShownBubble& shown) {
    // The callback has to go before the record is erased, since its data points there. The picture
    // itself stays alive, so a caller that wants it killed must save the pointer before calling
    // this.
    if (shown.object != nullptr) shown.object->ClearKillCallback(&ObjectKilled, &shown);
    shown.object = nullptr;
    for (TextObject* text : shown.texts) text->Kill();
    shown.texts.clear();
    shown.lines = nullptr;
}

// Pairs text objects and lines by position. With three text objects and two lines the third text
// is emptied; with two text objects and three lines the third line is not shown. Without a line
// list the texts stay as they are.
void ShowTexts(ShownBubble& shown, Page* page) {
    if (shown.lines == nullptr) return;
    POSITION pos = shown.lines->GetHeadPosition();
    for (TextObject* text : shown.texts) {
        if (pos == nullptr) {
            text->SetTextOnly("");
            continue;
        }
        const auto* line = static_cast<const DynaBubbleComLine*>(shown.lines->GetNext(pos));
        text->SetTextWithOffset(line->GetText(page), line->GetXOffset(), line->GetYOffset());
    }
}

// The text-delay timer: the texts of the showing it was armed for, when
// that bubble is still shown.
void TextDelayDone(DWORD token) {
    // Searching by token keeps a late timer from touching a newer showing: a bubble hidden and
    // shown again has a new record with another token, so the old timer matches nothing. The flag
    // is cleared first so that later activations show their texts at once.
    for (auto& [key, shown] : ShownBubbles()) {
        if (shown.token != token || !shown.delayStarted) continue;
        shown.delayStarted = false;
        const_cast<DynaBubble*>(key.first)->Timer(key.second);
        return;
    }
}
// The timer holds no record of its own.
void TextDelayCancelled(DWORD) {}

// The page must not be null. The result is null when the page has no project or the project has no
// bubble of the rendered name.
Bubble* ProjectBubble(const SimpString* name, Page* page) {
    Project* project = page->GetProject();
    return project != nullptr ? project->SearchBubble(SimpString::Char(name, page, nullptr)) : nullptr;
}

}  // namespace

// ---- DynaBubbleComLine ----------------------------------------------------------

DynaBubbleComLine::DynaBubbleComLine(SimpString* text, short x, short y)
    : m_pText(text), m_sXOffset(x), m_sYOffset(y) {}

DynaBubbleComLine::~DynaBubbleComLine() { SimpString::KillHeld(m_pText); }

CString DynaBubbleComLine::GetText(Page* page) const { return SimpString::Char(m_pText, page, nullptr); }

void DynaBubbleComLine::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, sm_versionDynaBubbleComLine, kComLineVersion);
        ar.WriteObject(m_pText);
        ar << m_sXOffset << m_sYOffset;
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionDynaBubbleComLine, kComLinePerObject, kComLineOldest, kComLineVersion);
    Replace(m_pText, SimpString::LoadHeld(ar));
    ar >> m_sXOffset >> m_sYOffset;
}

// ---- DynaBubble -----------------------------------------------------------------

DynaBubble::DynaBubble(const char* name) : m_pName(name != nullptr ? new CObString(name) : nullptr) {}

// Records are keyed by this address, so they must not outlive the declaration: a new one at the
// same address would seem to be shown already.
DynaBubble::~DynaBubble() {
    auto& all = ShownBubbles();
    for (auto it = all.begin(); it != all.end();) {
        if (it->first.first != this) {
            ++it;
            continue;
        }
        // Release sets the pointer to null, so it is saved first. The kill then runs with the
        // callback already cleared and cannot write into the record.
        ActiveObject* object = it->second.object;
        Release(it->second);
        VodororKillActObj(object);
        it = all.erase(it);
    }
    SimpString::KillHeld(m_pBubble);
    SimpString::KillHeld(m_pGroupName);
    DObject::Kill(m_pName);
}

// A declaration without a name matches nothing, not even "", unlike Bubble::IsNamed.
int DynaBubble::IsNamed(const char* name) const {
    return m_pName != nullptr && name != nullptr && std::strcmp(*m_pName, name) == 0;
}

const char* DynaBubble::GetName() const { return m_pName != nullptr ? static_cast<const char*>(*m_pName) : ""; }

void DynaBubble::SetBubble(SimpString* bubble) { Replace(m_pBubble, bubble); }
void DynaBubble::SetGroupName(SimpString* group) { Replace(m_pGroupName, group); }
void DynaBubble::SetPos(short x, short y) {
    m_sX = x;
    m_sY = y;
}
void DynaBubble::SetZOrder(short z) { m_sZOrder = z; }

// The project bubble and the picture are obtained before a record is inserted, so a failed showing
// leaves nothing in the map and a later call can try again.
void DynaBubble::Activate(Page* page, CObList* lines) {
    if (page == nullptr) return;
    Bubble* bubble = ProjectBubble(m_pBubble, page);
    if (bubble == nullptr) return;
    auto& all = ShownBubbles();
    const ShownKey key(this, page);
    const auto found = all.find(key);
    if (found != all.end()) {
        // ShownBubble already: new texts, the same picture and text objects.
        found->second.lines = lines;
        // While the delay runs only the line list is swapped, and the timer shows the newest one.
        // With a delay of 500, a second call at 200 has its texts appear at about 500, not 700.
        if (!found->second.delayStarted) ShowTexts(found->second, page);
        return;
    }
    ActiveObject* object = nullptr;
    // A bubble without a sequence is shown as texts alone, and its record keeps a null picture.
    if (*bubble->GetSequenceName() != '\0') {
        object = VodororCreateActiveObject(page->GetProject(), page, m_sX, m_sY, bubble->GetSequenceName(), m_sZOrder);
        if (object == nullptr) return;
    }
    ShownBubble& shown = all[key];
    shown.lines = lines;
    shown.object = object;
    if (object != nullptr) object->SetKillCallback(&ObjectKilled, &shown);
    CObList* bubbleLines = bubble->GetLineList();
    for (POSITION pos = bubbleLines->GetHeadPosition(); pos != nullptr;) {
        const auto* line = static_cast<const BubbleLine*>(bubbleLines->GetNext(pos));
        // The line's offset counts from the bubble's position: x 100 with offset 12 puts the text
        // at 112. Its z order is one more than the picture's, 6 for a picture at 5. The text stays
        // empty until ShowTexts runs.
        shown.texts.push_back(new TextObject(line->GetFont(), nullptr, m_sX + line->GetXOffset(),
                                             m_sY + line->GetYOffset(), line->GetAlign(), page, page->GetScreen(),
                                             static_cast<short>(m_sZOrder + 1), nullptr));
    }
    if (bubble->GetTextDelay() != 0) {
        // Token and flag are set before the timer is armed, because TextDelayDone finds the record
        // only by both.
        shown.token = NextBubbleToken();
        shown.delayStarted = true;
        page->SetTimerDirect(static_cast<DWORD>(bubble->GetTextDelay()), &TextDelayDone, shown.token,
                             &TextDelayCancelled);
    }
    if (!shown.delayStarted) ShowTexts(shown, page);
}

void DynaBubble::Timer(Page* page) {
    auto& all = ShownBubbles();
    const auto found = all.find(ShownKey(this, page));
    if (found != all.end()) ShowTexts(found->second, page);
}

// A pending delay timer is not cancelled here; once the record is erased its token matches
// nothing.
void DynaBubble::Deactivate(Page* page) {
    auto& all = ShownBubbles();
    const auto found = all.find(ShownKey(this, page));
    if (found == all.end()) return;
    ShownBubble& shown = found->second;
    if (ActiveObject* object = shown.object) {
        // Both steps below can end the picture, so the callback is cleared before either of them.
        object->ClearKillCallback(&ObjectKilled, &shown);
        shown.object = nullptr;
        // Without its project bubble the picture goes at once.
        const Bubble* bubble = ProjectBubble(m_pBubble, page);
        const char* toDie = bubble != nullptr ? bubble->GetToDieSequenceName() : "";
        if (*toDie != '\0') {
            // From here the picture plays on without a record, so showing the bubble again
            // meanwhile creates a second picture.
            VodororObjectSetPicture(page->GetProject(), object, toDie);
        } else {
            VodororKillActObj(object);
        }
    }
    Release(shown);
    all.erase(found);
}

// Goes through the records of every declaration, since the page is only the second half of the
// key.
void DynaBubble::staticPageEnds(Page* page) {
    auto& all = ShownBubbles();
    for (auto it = all.begin(); it != all.end();) {
        if (it->first.second != page) {
            ++it;
            continue;
        }
        // The page's screen takes the picture with it.
        Release(it->second);
        it = all.erase(it);
    }
}

// The bubble stays on the page with the texts it has. If its delay is still pending, the timer
// finds no lines and the texts stay empty.
void DynaBubble::staticLinesGo(const CObList* lines) {
    for (auto& [key, shown] : ShownBubbles()) {
        if (shown.lines == lines) shown.lines = nullptr;
    }
}

void DynaBubble::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionDynaBubble, kDynaBubbleVersion, *this);
        return;
    }
    // Version 1 holds name, bubble, position, z order and the extra word. Version 3 adds the
    // sequence in front, version 5 has no extra word, version 6 starts with group name and
    // sequence, and version 7 keeps only the group name in front.
    const short version =
        SerialInit::LoadVersion(ar, sm_versionDynaBubble, kDynaBubblePerObject, kDynaBubbleOldest, kDynaBubbleVersion);
    if (version >= kDynaBubbleFirstGroup) Replace(m_pGroupName, SimpString::LoadHeld(ar));
    // The sequence has to be read even though it is killed at once, or the name would be read from
    // the wrong place.
    if (version >= kDynaBubbleFirstSeq && version <= kDynaBubbleLastSeq) DObject::Kill(DynaSeq::ReadOwned(ar));
    DObject::Kill(std::exchange(m_pName, StringPool::LoadOwnedName(ar)));
    Replace(m_pBubble, SimpString::LoadHeld(ar));
    ar >> m_sX >> m_sY >> m_sZOrder;
    if (version <= kDynaBubbleLastExtra) {
        short dropped = 0;
        ar >> dropped;
    }
}

// ---- DynaBubbleCom --------------------------------------------------------------

DynaBubbleCom::DynaBubbleCom(SimpString* name) : m_pName(name) {}

DynaBubbleCom::~DynaBubbleCom() {
    KillLines();
    SimpString::KillHeld(m_pName);
}

void DynaBubbleCom::KillLines() {
    // Shown bubbles must forget the list before its lines are freed; otherwise a pending timer
    // would read deleted lines.
    DynaBubble::staticLinesGo(&m_Lines);
    while (!m_Lines.IsEmpty()) DObject::Kill(static_cast<DynaBubbleComLine*>(m_Lines.RemoveHead()));
}

void DynaBubbleCom::AddLine(DynaBubbleComLine* line) {
    if (line != nullptr) m_Lines.AddTail(line);
}

// Only the bubble's name is rendered with the handler here. The line texts are rendered when they
// are shown, after any delay, and without the handler.
void DynaBubbleCom::Execute(Page* page, DynaCloneHandler* handler) {
    DynaPage* script = page != nullptr ? page->GetDynaPage() : nullptr;
    if (script == nullptr) return;
    if (DynaBubble* bubble = script->SearchBubble(SimpString::Char(m_pName, page, handler)))
        bubble->Activate(page, &m_Lines);
}

void DynaBubbleCom::Serialize(CArchive& ar) {
    DynaCom::Serialize(ar);
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, sm_versionDynaBubbleCom, kComLineVersion);
        ar.WriteObject(m_pName);
        for (POSITION pos = m_Lines.GetHeadPosition(); pos != nullptr;) ar.WriteObject(m_Lines.GetNext(pos));
        ar.WriteObject(nullptr);
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionDynaBubbleCom, kComLinePerObject, kComLineOldest, kComLineVersion);
    Replace(m_pName, SimpString::LoadHeld(ar));
    // Emptying the list first also detaches shown bubbles from it, and keeps loaded lines from
    // following old ones.
    KillLines();
    while (CObject* line = ar.ReadOwnedObject(RUNTIME_CLASS(DynaBubbleComLine))) m_Lines.AddTail(line);
}

// Offsets 3 and -4 add "(3, -4)" after the text's source; a line at (0, 0) has the text alone.
CString DynaBubbleComLine::DumpSource() const {
    CString text = m_pText != nullptr ? m_pText->DumpSource() : CString("\"\"");
    if (m_sXOffset != 0 || m_sYOffset != 0) {
        CString offsets;
        offsets.Format("(%hd, %hd)", m_sXOffset, m_sYOffset);
        text += offsets;
    }
    return text;
}

CString DynaBubble::DumpSource() const {
    CString text;
    text.Format("Bubble(\"%s\") =", GetName());
    // The separator is empty for the first item and a comma afterwards, so any property may be
    // missing. Position (10, 20) and z order 2 without a bubble give Pos(10, 20),ZOrder(2), each
    // on its own indented line.
    const char* separator = "";
    auto add = [&](const CString& item) {
        text += separator;
        text += item;
        separator = ",";
    };
    if (m_pBubble != nullptr) add("\r\n\tBubble(" + m_pBubble->DumpSource() + ")");
    if (m_sX != 0 || m_sY != 0) {
        CString pos;
        pos.Format("\r\n\tPos(%hd, %hd)", m_sX, m_sY);
        add(pos);
    }
    if (m_sZOrder != 0) {
        CString z;
        z.Format("\r\n\tZOrder(%hd)", m_sZOrder);
        add(z);
    }
    return text + "\r\n\r\n";
}

CString DynaBubbleCom::DumpSource() const {
    CString text = "Bubble(" + ScriptSource(m_pName);
    // Each line brings its own leading comma, so a command without lines ends right after the
    // name.
    for (POSITION pos = m_Lines.GetHeadPosition(); pos != nullptr;)
        text += ", " + static_cast<const DynaBubbleComLine*>(m_Lines.GetNext(pos))->DumpSource();
    return text + ")";
}
