// Object declarations: starting the object on a page (at once or by a page
// timer), its script text and its archive.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/scripts/declarations/DynaObject.h"

#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/paths/RelativePath.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"

IMPLEMENT_SERIAL_VERSION(DynaObject);
IMPLEMENT_SERIAL(DynaObject, DObject, 1)

namespace {

constexpr short kDynaObjectVersion = 15;
constexpr short kDynaObjectOldest = 10;
// Below every accepted version: the word is read once per archive.
constexpr short kDynaObjectPerObject = 8;

// The delayed starts waiting for their timers: the timer carries only a
// 32-bit token, which finds the declaration and the page here.  A record
// goes when its timer fires, when the timer is cancelled (its page ends)
// and when its declaration dies.
class PendingStarts {
public:
    struct Start {
        DynaObject* declaration = nullptr;
        Page* page = nullptr;
    };

    static DWORD Add(DynaObject* declaration, Page* page) {
        const std::lock_guard lock(Mutex());
        auto& records = Records();
        DWORD& last = LastToken();
        // Tokens count up, skipping 0 and tokens still waiting.
        do {
            ++last;
        } while (last == 0 || records.count(last) != 0);
        records[last] = Start{declaration, page};
        return last;
    }

    static bool Take(DWORD token, Start& start) {
        const std::lock_guard lock(Mutex());
        auto& records = Records();
        const auto found = records.find(token);
        if (found == records.end()) return false;
        start = found->second;
        records.erase(found);
        return true;
    }

    static void ForgetDeclaration(const DynaObject* declaration) {
        const std::lock_guard lock(Mutex());
        std::erase_if(Records(), [declaration](const auto& entry) { return entry.second.declaration == declaration; });
    }

    static std::size_t Count() {
        const std::lock_guard lock(Mutex());
        return Records().size();
    }

private:
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::map<DWORD, Start>& Records() {
        static std::map<DWORD, Start> records;
        return records;
    }
    static DWORD& LastToken() {
        static DWORD last = 0;
        return last;
    }
};

}  // namespace

DynaObject::DynaObject(const char* name) : m_pName(name != nullptr ? new CObString(name) : nullptr) {}

DynaObject::~DynaObject() {
    PendingStarts::ForgetDeclaration(this);
    DObject::Kill(m_pName);
    SimpString::KillHeld(m_pSeqName);
    SimpString::KillHeld(m_pToDieSeqName);
    SimpString::KillHeld(m_pGroupName);
    SimpString::KillHeld(m_pRelativeName);
    DObject::Kill(m_pDeadSeq);
    DObject::Kill(m_pBeginDragSeq);
    DObject::Kill(m_pDoDragSeq);
    DObject::Kill(m_pEndDragSeq);
}

// ---- Starting the object ------------------------------------------------------

ActiveObject* DynaObject::Activate(Page* page) {
    if (page == nullptr) return nullptr;
    // A negative delay would be a wait of about 49 days as the timer counts
    // it: it starts at once, as no delay does.
    if (m_nDelay <= 0) return DoStart(page);
    const DWORD token = PendingStarts::Add(this, page);
    page->SetTimerDirect(static_cast<DWORD>(m_nDelay), &DynaObject::staticStart, token,
                         &DynaObject::staticStartCancelled);
    return nullptr;
}

void DynaObject::staticStart(DWORD token) {
    PendingStarts::Start start;
    if (PendingStarts::Take(token, start)) start.declaration->DoStart(start.page);
}

void DynaObject::staticStartCancelled(DWORD token) {
    PendingStarts::Start start;
    PendingStarts::Take(token, start);
}

std::size_t DynaObject::GetPendingStartCount() { return PendingStarts::Count(); }

ActiveObject* DynaObject::DoStart(Page* page) {
    const CString sequence = GetSeqName(page);
    const CString group = GetGroupName(page);
    ActiveObject* object = page->AddObject(GetObjectName(), sequence, m_nX, m_nY, m_pDeadSeq, m_nZOrder, m_nTiled,
                                           m_nTiledX, m_nTiledY, group);
    if (object == nullptr || m_pRelativeName == nullptr) return object;

    const CString relative = GetRelativeName(page);
    ActiveObject* other = page->GetAO(relative);
    if (other == nullptr) {
        if (OnButton* button = page->GetOnButton(relative)) other = button->GetCurrentActObj();
    }
    if (other != nullptr) object->SetPath(new RelativePath(m_nX, m_nY, other));
    return object;
}

// ---- Fields ---------------------------------------------------------------------

const char* DynaObject::GetObjectName() const { return m_pName != nullptr ? static_cast<const char*>(*m_pName) : ""; }

int DynaObject::IsNamed(const char* name) const {
    return m_pName != nullptr && name != nullptr && std::strcmp(*m_pName, name) == 0 ? 1 : 0;
}

CString DynaObject::GetSeqName(Page* page) const { return SimpString::Char(m_pSeqName, page, nullptr); }
CString DynaObject::GetToDieSeqName(Page* page) const { return SimpString::Char(m_pToDieSeqName, page, nullptr); }
CString DynaObject::GetGroupName(Page* page) const { return SimpString::Char(m_pGroupName, page, nullptr); }
CString DynaObject::GetRelativeName(Page* page) const { return SimpString::Char(m_pRelativeName, page, nullptr); }

void DynaObject::SetPosition(long x, long y) {
    m_nX = static_cast<LONG>(x);
    m_nY = static_cast<LONG>(y);
}

// ---- Archive ------------------------------------------------------------------------

void DynaObject::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionDynaObject, kDynaObjectVersion, *this);
        return;
    }
    const short version =
        SerialInit::LoadVersion(ar, sm_versionDynaObject, kDynaObjectPerObject, kDynaObjectOldest, kDynaObjectVersion);
    // Each field goes into the declaration as it is read, so a read that
    // fails half-way leaves nothing unowned.
    if (version >= 15) Replace(m_pRelativeName, SimpString::LoadHeld(ar));
    if (version >= 14) Replace(m_pGroupName, SimpString::LoadHeld(ar));
    if (version >= 13) {
        m_nTiledX = ar.Read<short>();
        m_nTiledY = ar.Read<short>();
    }
    if (version >= 12) m_nTiled = ar.Read<short>();
    if (version >= 11) {
        Replace(m_pBeginDragSeq, DynaSeq::ReadOwned(ar));
        Replace(m_pDoDragSeq, DynaSeq::ReadOwned(ar));
        Replace(m_pEndDragSeq, DynaSeq::ReadOwned(ar));
        m_nDragable = ar.Read<short>();
    }
    m_nZOrder = ar.Read<short>();
    Replace(m_pToDieSeqName, SimpString::LoadHeld(ar));
    Replace(m_pDeadSeq, DynaSeq::ReadOwned(ar));
    if (version == 10) DObject::Kill(StringPool::LoadOwnedName(ar));
    DObject::Kill(std::exchange(m_pName, StringPool::LoadOwnedName(ar)));
    m_nX = ar.Read<LONG>();
    m_nY = ar.Read<LONG>();
    Replace(m_pSeqName, SimpString::LoadHeld(ar));
    m_nDelay = ar.Read<LONG>();
}
