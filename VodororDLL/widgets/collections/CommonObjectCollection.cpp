/*
 * Keeps child widgets in a chain linked through their sibling pointers and passes moves,
 * visibility, clips and matrices along it. Linking or unlinking a child tells the layout that the
 * group changed. The stored rectangle is derived from the children, and its origin is kept without
 * the group matrix, which GetPos applies on reading. Arranging goes down through Arrange, and
 * results climb back through ArrangeSelf and OnChildArranged, while m_bInArrange keeps those
 * reports from starting the same work again.
 */
#include "VodororDLL/widgets/collections/CommonObjectCollection.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "VodororDLL/runtime/matrices/TransformMatrix.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/widgets/layout/COLayout.h"
#include "VodororDLL/widgets/collections/ChildBounds.h"

namespace {

constexpr int kNoZOrder = -32768;
constexpr int kChildDumpLength = 1024;

}  // namespace

CommonObjectCollection::CommonObjectCollection(CommonObjectEventManager* manager) : CommonObject(manager) { Recalc(); }

CommonObjectCollection::~CommonObjectCollection() {
    // The layout goes first, and the pointer is cleared, so LayoutChanged has nothing to call
    // while the children are destroyed.
    delete m_pLayout;
    m_pLayout = nullptr;
    KillObject();
}

template <typename Visit>
void CommonObjectCollection::ForEachChild(Visit visit) {
    for (ICommonObject* child = m_pFirstChild; child != nullptr;) {
        // The sibling is read before the visit, so a visitor may unlink or destroy the child it is
        // given, but not the one after it.
        ICommonObject* next = child->GetSibling();
        visit(child);
        child = next;
    }
}

void CommonObjectCollection::LayoutChanged() {
    if (m_pLayout != nullptr) m_pLayout->GroupChanged();
}

bool CommonObjectCollection::IsObjectType(int type) { return type == kCollection; }

ICommonObject* CommonObjectCollection::GetChild() { return m_pFirstChild; }

ICommonObject* CommonObjectCollection::GetFirstLivingChild() {
    if (m_pFirstChild == nullptr || !m_pFirstChild->IsObjectType(kEmpty)) return m_pFirstChild;
    return m_pFirstChild->GetNextLivingSibling();
}

ICommonObject* CommonObjectCollection::AddChild(ICommonObject* child, ICommonObject* after) {
    if (child == nullptr || child == after) return nullptr;
    // A widget lives in one chain: linking it twice would make the chain a
    // loop and destroy the child twice.
    if (ICommonObjectCollection* owner = child->GetParent()) owner->ExportChild(child);
    LayoutChanged();
    if (m_pGroupMatrix != nullptr) child->SetTransformMatrix(m_pGroupMatrix);
    CommonObject* widget = child->CastIfCommonObject();
    if (after != nullptr) {
        CommonObject* previous = after->CastIfCommonObject();
        // Read only after the child has left its old chain: re-adding B behind A in A, B, C first
        // gives A, C, then B points to C and A to B. Setting A's link first would lose C.
        if (widget != nullptr) widget->SetSibling(after->GetSibling());
        child->SetParent(after->GetParent());
        if (previous != nullptr) previous->SetSibling(child);
    } else {
        if (widget != nullptr) widget->SetSibling(m_pFirstChild);
        child->SetParent(this);
        m_pFirstChild = child;
    }
    Notify(kChildAdded, static_cast<LONG>(child->GetID()));
    return child;
}

// An empty chain leaves `last` null, which links the child first. A child that is already last is
// passed as its own predecessor, so AddChild refuses it and it stays where it is.
void CommonObjectCollection::AddObject(ICommonObject* child) {
    ICommonObject* last = m_pFirstChild;
    while (last != nullptr && last->GetSibling() != nullptr) last = last->GetSibling();
    AddChild(child, last);
}

void CommonObjectCollection::AddObjectAtPosition(ICommonObject* child, int x, int y) {
    if (child == nullptr) return;
    child->SetPos(x, y);
    if (m_pLayout == nullptr) {
        AddObject(child);
        return;
    }
    const tagPOINT32 pos = GetPos();
    // The layout gets the collection's present place before it is asked which child comes before
    // the point; a null answer links the child first.
    m_pLayout->SetPos(pos.x, pos.y);
    AddChild(child, m_pLayout->GetObjectBeforePosition(this, x, y));
}

ICommonObject* CommonObjectCollection::ExportChild(ICommonObject* child) {
    LayoutChanged();
    if (child == nullptr) return nullptr;
    ICommonObject* previous = nullptr;
    ICommonObject* current = m_pFirstChild;
    while (current != nullptr && current != child) {
        previous = current;
        current = current->GetSibling();
    }
    // A child not found leaves the chain untouched, and the null answer keeps KillChild from
    // deleting a widget that is not in this collection.
    if (current == nullptr) return nullptr;
    if (previous == nullptr) {
        m_pFirstChild = child->GetSibling();
    } else if (CommonObject* link = previous->CastIfCommonObject()) {
        link->SetSibling(child->GetSibling());
    }
    // Parent and sibling are both cleared, so a later AddChild neither looks for an old owner nor
    // drags the former neighbours along.
    child->SetParent(nullptr);
    if (CommonObject* widget = child->CastIfCommonObject()) widget->SetSibling(nullptr);
    return child;
}

bool CommonObjectCollection::KillChild(ICommonObject* child) {
    if (ExportChild(child) == nullptr) return false;
    delete child;
    return true;
}

void CommonObjectCollection::KillObject() {
    ICommonObject* child = m_pFirstChild;
    // The chain is emptied before the first delete and each child loses its parent, so a child
    // being destroyed cannot reach a half-destroyed chain through this collection.
    m_pFirstChild = nullptr;
    while (child != nullptr) {
        ICommonObject* next = child->GetSibling();
        child->SetParent(nullptr);
        delete child;
        child = next;
    }
}

void CommonObjectCollection::ExportObject() {
    ForEachChild([](ICommonObject* child) { child->ExportObject(); });
}

ICommonObject* CommonObjectCollection::FindChildByName(const char* name) {
    if (name == nullptr) return nullptr;
    for (ICommonObject* child = m_pFirstChild; child != nullptr; child = child->GetNextLivingSibling()) {
        if (child->IsObjectType(kObject) && child->GetCOName() == name) return child;
    }
    return nullptr;
}

void CommonObjectCollection::SetLayout(COLayout* layout) {
    // Setting the same layout again must return here, or the delete below would destroy the layout
    // about to be kept.
    if (layout == m_pLayout) return;
    delete m_pLayout;
    m_pLayout = layout;
}

tagPOINT32 CommonObjectCollection::GetPos() {
    tagPOINT32 pos{m_x, m_y};
    if (m_pGroupMatrix != nullptr) {
        int x = pos.x;
        int y = pos.y;
        m_pGroupMatrix->Apply(x, y);
        pos = {x, y};
    }
    return pos;
}

int CommonObjectCollection::GetWidth() { return m_width; }
int CommonObjectCollection::GetHeight() { return m_height; }

void CommonObjectCollection::SetPos(int x, int y) {
    // The content's origin: a derived collection may answer another place
    // (a scroll collection its window).
    const tagPOINT32 current = CommonObjectCollection::GetPos();
    if (current.x == x && current.y == y) return;
    // Children keep their distances: from (10, 20) to (15, 18) the offset is (5, -2), so a child
    // at (12, 30) goes to (17, 28). The fields take the offset rather than x and y because they
    // exclude the group matrix.
    const int dx = x - current.x;
    const int dy = y - current.y;
    ForEachChild([dx, dy](ICommonObject* child) {
        const tagPOINT32 pos = child->GetPos();
        child->SetPos(pos.x + dx, pos.y + dy);
    });
    m_x += dx;
    m_y += dy;
    if (m_pLayout != nullptr) m_pLayout->SetPos(x, y);
}

void CommonObjectCollection::SetWidth(int width) {
    if (width != GetWidth() && m_pLayout != nullptr) m_pLayout->SetWidth(width);
}

void CommonObjectCollection::SetHeight(int height) {
    if (height != GetHeight() && m_pLayout != nullptr) m_pLayout->SetHeight(height);
}

void CommonObjectCollection::SetViewWidth(int width) {
    // Must come before the field is stored: SetWidth compares with GetWidth, and an already
    // updated field would make the widths equal and leave the layout untold.
    CommonObjectCollection::SetWidth(width);
    m_width = width;
}

void CommonObjectCollection::SetViewHeight(int height) {
    CommonObjectCollection::SetHeight(height);
    m_height = height;
}

void CommonObjectCollection::SetCycle(int cycle) {
    ForEachChild([cycle](ICommonObject* child) { child->SetCycle(cycle); });
}

void CommonObjectCollection::Hide() {
    ForEachChild([](ICommonObject* child) { child->Hide(); });
}

void CommonObjectCollection::Unhide() {
    ForEachChild([](ICommonObject* child) { child->Unhide(); });
}

void CommonObjectCollection::SetZOrder(int z) {
    ForEachChild([z](ICommonObject* child) { child->SetZOrder(z); });
}

int CommonObjectCollection::AddZOrder(int delta) {
    int result = kNoZOrder;
    ForEachChild([&result, delta](ICommonObject* child) { result = child->AddZOrder(delta); });
    return result;
}

int CommonObjectCollection::GetZOrder() { return kNoZOrder; }

void CommonObjectCollection::SetTransformMatrix(TransformMatrix* matrix) {
    // Kept as well as passed on, because AddChild gives it to children that join later. A clip is
    // not kept that way.
    m_pGroupMatrix = matrix;
    ForEachChild([matrix](ICommonObject* child) { child->SetTransformMatrix(matrix); });
    Recalc();
}

void CommonObjectCollection::SetClipRect(ActiveObject* clip) {
    ForEachChild([clip](ICommonObject* child) { child->SetClipRect(clip); });
    Recalc();
}

void CommonObjectCollection::SetClipRect(CRect2* clip) {
    ForEachChild([clip](ICommonObject* child) { child->SetClipRect(clip); });
    Recalc();
}

void CommonObjectCollection::GroupCollection(TransformMatrix* matrix) {
    Page* page = GetCurrentPage();
    if (page == nullptr) return;
    if (matrix == nullptr) {
        matrix = new TransformMatrix(0, 0);
        page->AddTransformMatrix(matrix);
    }
    SetTransformMatrix(matrix);
}

void CommonObjectCollection::GroupCollection(const char* matrixName) {
    Page* page = GetCurrentPage();
    if (page == nullptr) return;
    // If the page answers null for the name, the other overload creates a new matrix.
    GroupCollection(page->GetTransformMatrix(matrixName));
}

tagPOINT32 CommonObjectCollection::GetGroupOffset() {
    int x = 0;
    int y = 0;
    if (m_pGroupMatrix != nullptr) m_pGroupMatrix->Apply(x, y);
    return {x, y};
}

void CommonObjectCollection::Recalc() {
    const ChildBounds box = ChildBounds::OfRecalculated(this);
    if (!box.any) {
        m_x = m_y = m_width = m_height = 0;
        return;
    }
    m_width = box.maxX - box.minX;
    m_height = box.maxY - box.minY;
    int x = box.minX;
    int y = box.minY;
    // The box is measured with the matrix applied, so its corner is taken back through the
    // inverse. With a shift of 100 to the right, a left edge of 110 is stored as 10, and GetPos
    // answers 110 again.
    if (m_pGroupMatrix != nullptr) m_pGroupMatrix->ApplyInverse(x, y);
    m_x = x;
    m_y = y;
}

void CommonObjectCollection::Arrange() {
    ArrangeSelf();
    // Set after ArrangeSelf, which clears the flag on its way out. Without it each child's report
    // would arrange this collection again during the loop.
    m_bInArrange = true;
    ChildBounds box;
    ForEachChild([&box](ICommonObject* child) {
        child->Arrange();
        box.Add(child);
    });
    // Without a layout ArrangeSelf returns at once and never reaches Recalc, so the size is taken
    // here.
    if (m_pLayout == nullptr) {
        m_width = box.any ? box.maxX - box.minX : 0;
        m_height = box.any ? box.maxY - box.minY : 0;
    }
    m_bInArrange = false;
    // The second pass places the children by the sizes they have after arranging their own
    // subtrees.
    ArrangeSelf();
}

void CommonObjectCollection::ArrangeSelf() {
    if (m_pLayout == nullptr) return;
    m_bInArrange = true;
    const tagPOINT32 pos = GetPos();
    m_pLayout->SetPos(pos.x, pos.y);
    m_pLayout->ArrangeCollection(this);
    Recalc();
    m_bInArrange = false;
    // Told only after Recalc, so the parent sees the new size. A parent with a layout that is not
    // arranging then arranges itself and reports to its own parent in turn.
    if (ICommonObjectCollection* parent = GetParent()) parent->OnChildArranged(GetID());
}

bool CommonObjectCollection::OnChildArranged(LONG) {
    LayoutChanged();
    if (!m_bInArrange) ArrangeSelf();
    return true;
}

bool CommonObjectCollection::OnChildKilled(LONG) {
    // Called directly because ArrangeSelf does nothing without a layout, and the rectangle must
    // shrink in that case too.
    Recalc();
    LayoutChanged();
    ArrangeSelf();
    return false;
}

char* CommonObjectCollection::DumpSequence(bool withData, char* buffer, int bufferLength) {
    std::string text;
    int number = 0;
    for (ICommonObject* child = m_pFirstChild; child != nullptr; child = child->GetSibling()) {
        ++number;
        if (number > 1) text += ",\n";
        const tagPOINT32 pos = child->GetPos();
        char line[160];
        std::snprintf(line, sizeof line, "Wait(0),  // %d. Pos=(%d,%d), Width=%d, Height=%d\n", number, pos.x, pos.y,
                      child->GetWidth(), child->GetHeight());
        text += line;
        // Each child's text, a nested collection's included, must fit 1024 bytes with its
        // terminator; a longer one makes the nested call answer null, and so the whole dump.
        char childText[kChildDumpLength];
        const char* dumped = child->DumpSequence(withData, childText, kChildDumpLength);
        if (dumped == nullptr) return nullptr;
        text += dumped;
    }
    if (buffer == nullptr) {
        char* result = new char[text.size() + 1];
        std::memcpy(result, text.c_str(), text.size() + 1);
        return result;
    }
    // The negative test comes first because the cast would turn a negative length into a huge one.
    // A text of 10 characters needs a buffer of 11.
    if (bufferLength < 0 || text.size() + 1 > static_cast<size_t>(bufferLength)) return nullptr;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}
