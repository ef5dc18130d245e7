/*
 * Owns the chain of list elements, builds the line widgets that show them, and answers clicks by
 * finding the element whose mask id was hit. Sorted inserts are sped up by m_Order, a copy of the
 * chain cut into blocks, which is valid only while m_bOrdered is set; changes to the chain must
 * update it or drop it. A click that toggles an element's mark also rebuilds its line around the
 * old mask, so the id that later clicks arrive with still leads to the element.
 */
#include "VodororDLL/widgets/lists/ListElementFactory.h"

#include <algorithm>
#include <utility>

#include "VodororDLL/pictures/fonts/PictureFont.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/text/DynaText.h"
#include "VodororDLL/widgets/collections/CommonObjectCollection.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "VodororDLL/widgets/views/CommonObjectMask.h"
#include "VodororDLL/widgets/views/CommonObjectObject.h"
#include "VodororDLL/widgets/views/CommonObjectText.h"
#include "VodororDLL/widgets/views/CommonObjectTiledObject.h"
#include "VodororDLL/widgets/lists/ListElementData.h"

ListElementFactory::ListElementFactory(CommonObjectEventManager* manager, const char* font)
    : m_pEventManager(manager), m_CurrentFont(font != nullptr ? font : "") {}

ListElementFactory::~ListElementFactory() { ListElementFactory::RemoveAllElements(); }

// Links the element behind `after`, or at the front when `after` is null. `after` must already be
// in this chain. From here on the factory owns the element and deletes it on removal.
ListElementData* ListElementFactory::AddData(ListElementData* element, ListElementData* after) {
    if (element == nullptr) return nullptr;
    // A caller may choose a place that breaks the sort order, so the blocks can no longer be
    // relied on. AddDataSorted raises the flag around its own call to keep them.
    if (!m_bSortedInsert) DropOrder();
    ListElementData* next = after != nullptr ? after->GetNext() : m_pFirstElement;
    element->SetPrev(after);
    element->SetNext(next);
    if (next != nullptr) next->SetPrev(element);
    if (after != nullptr)
        after->SetNext(element);
    else
        m_pFirstElement = element;
    return element;
}

// Sorted inserts fall back to walking the chain after this, until it has been emptied and a sorted
// insert starts it again.
void ListElementFactory::DropOrder() {
    m_bOrdered = false;
    m_Order.clear();
    m_Order.shrink_to_fit();
}

ListElementData* ListElementFactory::AddDataSorted(ListElementData* element) {
    if (element == nullptr) return nullptr;
    // An empty chain is in order by definition, so the blocks start afresh here and the first
    // element's class becomes the one they are valid for.
    if (m_pFirstElement == nullptr) {
        m_bOrdered = true;
        m_Order.clear();
        m_pOrderKind = &typeid(*element);
    }
    // Another class may sort by another IsLess, and bisecting needs one consistent rule for the
    // whole chain.
    if (m_bOrdered && *m_pOrderKind != typeid(*element)) DropOrder();
    if (!m_bOrdered) {
        ListElementData* last = nullptr;
        for (ListElementData* pos = m_pFirstElement; pos != nullptr; pos = pos->GetNext()) {
            // A null GetPrev means the match is the first element, and AddData then links at the
            // front.
            if (element->IsLess(pos)) return AddData(element, pos->GetPrev());
            last = pos;
        }
        return AddData(element, last);
    }

    // The chain is in order for this kind's IsLess: the elements it is not
    // less than come first.  Bisect for the first one it is less than: the
    // block, by its last element, then the place in it.
    auto lessThanLast = [element](const std::vector<ListElementData*>& block) { return element->IsLess(block.back()); };
    // With blocks ending in d, m and t, a new k first meets m (high = 1), then d (low = 1), and so
    // belongs in block 1.
    size_t low = 0;
    size_t high = m_Order.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (lessThanLast(m_Order[middle]))
            high = middle;
        else
            low = middle + 1;
    }
    size_t blockIndex = low;
    size_t place = 0;
    if (blockIndex == m_Order.size()) {
        // After every element: at the end of the last block.
        if (blockIndex > 0) {
            --blockIndex;
            place = m_Order[blockIndex].size();
        }
    } else {
        const std::vector<ListElementData*>& block = m_Order[blockIndex];
        size_t first = 0;
        // The search may stop at the last element without testing it, since the block was chosen
        // because the new element is less than it. In a block e, h, m, a new k is not less than h,
        // so first becomes 2 and k goes between h and m.
        size_t last = block.size() - 1;  // the element is less than this one
        while (first < last) {
            const size_t middle = first + (last - first) / 2;
            if (element->IsLess(block[middle]))
                last = middle;
            else
                first = middle + 1;
        }
        place = first;
    }
    // The predecessor in the chain may sit at the end of the previous block. It stays null only
    // for place 0 of block 0, the front of the chain.
    ListElementData* after = nullptr;
    if (place > 0)
        after = m_Order[blockIndex][place - 1];
    else if (blockIndex > 0)
        after = m_Order[blockIndex - 1].back();

    m_bSortedInsert = true;
    ListElementData* linked = AddData(element, after);
    m_bSortedInsert = false;
    // An AddData of a derived factory that links elsewhere (or more) leaves
    // the blocks behind the chain.
    if (m_bOrdered && (linked != element || element->GetPrev() != after)) DropOrder();
    if (m_bOrdered) {
        if (m_Order.empty()) m_Order.emplace_back();
        std::vector<ListElementData*>& block = m_Order[blockIndex];
        block.insert(block.begin() + static_cast<std::ptrdiff_t>(place), element);
        // Splitting keeps inserts into a block short. With kOrderBlock = k, a block of 2k + 1
        // keeps its first k elements and the other k + 1 form the next block. Inserting that block
        // can move the vector's storage, so `block` must not be used afterwards.
        if (block.size() > 2 * kOrderBlock) {
            std::vector<ListElementData*> upper(block.begin() + kOrderBlock, block.end());
            block.resize(kOrderBlock);
            m_Order.insert(m_Order.begin() + static_cast<std::ptrdiff_t>(blockIndex) + 1, std::move(upper));
        }
    }
    return linked;
}

bool ListElementFactory::RemoveElement(ListElementData* element) {
    // Number 0 means the element is not in this chain. The search compares pointers only and does
    // not read the element.
    if (element == nullptr || GetElementNr(element) == 0) return false;
    ListElementData* prev = element->GetPrev();
    ListElementData* next = element->GetNext();
    if (prev != nullptr)
        prev->SetNext(next);
    else
        m_pFirstElement = next;
    if (next != nullptr) next->SetPrev(prev);
    if (m_bOrdered) {
        for (auto block = m_Order.begin(); block != m_Order.end(); ++block) {
            const auto at = std::find(block->begin(), block->end(), element);
            if (at == block->end()) continue;
            block->erase(at);
            // An empty block must not remain, because the bisection calls back() on the blocks.
            // The erase also invalidates the iterator, so the loop has to end here.
            if (block->empty()) m_Order.erase(block);
            break;
        }
    }
    // The line is reachable through the element, so it is killed before the element is deleted.
    if (ICommonObjectCollection* line = element->GetCollection()) line->KillObject();
    delete element;
    return true;
}

// The current font is the name of a text declaration on the manager's page. Null when there is no
// manager, page or DynaPage, or when the name is empty.
DynaText* ListElementFactory::CurrentTextDeclaration() const {
    Page* page = m_pEventManager != nullptr ? m_pEventManager->GetPage() : nullptr;
    if (page == nullptr || page->GetDynaPage() == nullptr || m_CurrentFont.IsEmpty()) return nullptr;
    return page->GetDynaPage()->SearchText(m_CurrentFont);
}

Font* ListElementFactory::CurrentFont() const {
    DynaText* declaration = CurrentTextDeclaration();
    return declaration != nullptr ? declaration->GetFont() : nullptr;
}

// Fills a line with mask, background, icon and text, in that order. BackgroundOf and Hilite find
// the parts as siblings of the mask, so the order must stay. A null line or mask is created; a
// mask passed in keeps its own position and size.
ICommonObjectCollection* ListElementFactory::CreateElement(ListElementData* element, int x, int y, int width,
                                                           int height, ICommonObjectCollection* line,
                                                           ICommonObject* mask) {
    if (element == nullptr) return line;
    if (line == nullptr) line = new CommonObjectCollection(m_pEventManager);
    if (mask == nullptr)
        mask = new CommonObjectMask(m_pEventManager, 100, false, true, true, false, x, y, width, height - 3, false);
    line->AddObject(mask);
    line->AddObject(new CommonObjectTiledObject(m_pEventManager, 10, x, y, width, height - 3, 128, 128, 128, 255));

    CommonObjectObject* icon = nullptr;
    Page* page = m_pEventManager != nullptr ? m_pEventManager->GetPage() : nullptr;
    if (element->HasIcon() && page != nullptr && page->GetProject() != nullptr) {
        icon = new CommonObjectObject(m_pEventManager, 10,
                                      page->GetProject()->Pic(element->GetIconName(), page->GetScreen()));
        icon->SetPos(x, y);
        // Mask and background are already placed, so this shifts only the text.
        x += m_iIconSpacing;
    } else {
        if (element->HasIcon()) x += m_iIconSpacing;
        // An icon object without a picture still takes the third place, so the sibling order is
        // the same for lines without an icon.
        icon = new CommonObjectObject(m_pEventManager);
    }
    line->AddObject(icon);

    auto* text = new CommonObjectText(m_pEventManager, m_CurrentFont, element->GetText(), -1, false);
    const Font* font = CurrentFont();
    // With descent 4, height 20 and ascent 14 the text moves down by (4 + 20 - 14) / 2 = 5.
    // Without a font it stays at the top of the line.
    text->SetPos(x, font != nullptr ? y + (font->GetDescent() + height - font->GetAscent()) / 2 : y);
    line->AddObject(text);

    element->SetCollection(line);
    // GetElementByID matches this id, so clicks on the mask find the element from now on.
    element->SetMaskID(mask->GetID());
    return line;
}

void ListElementFactory::RebuildLine(ListElementData* element, ICommonObject* mask, int x, int y, int width,
                                     int height) {
    ICommonObjectCollection* line = element->GetCollection();
    if (line == nullptr || mask == nullptr) return;
    // The mask must leave the line before the kill, or it would go with the other children. The
    // same line object is then filled again.
    line->ExportChild(mask);
    line->KillObject();
    CreateElement(element, x, y, width, height, line, mask);
}

void ListElementFactory::ReCreateElement(ListElementData* element) {
    if (element == nullptr) return;
    ICommonObject* mask = element->GetMask();
    ICommonObjectCollection* line = element->GetCollection();
    if (mask == nullptr || line == nullptr) return;
    line->Recalc();
    const tagPOINT32 offset = line->GetGroupOffset();
    const tagPOINT32 pos = mask->GetPos();
    // The group offset is taken off because CreateElement adds the children at positions without
    // it: a mask at y 60 in a group at offset 40 is rebuilt at y 20.
    RebuildLine(element, mask, pos.x - offset.x, pos.y - offset.y, mask->GetWidth(), mask->GetHeight());
}

// Unlike RemoveElement, this leaves the line widgets alone. The head is cleared first, so the
// chain already reads as empty while its elements are being deleted.
void ListElementFactory::RemoveAllElements() {
    ListElementData* element = m_pFirstElement;
    m_pFirstElement = nullptr;
    m_Order.clear();
    m_bOrdered = true;
    while (element != nullptr) {
        ListElementData* next = element->GetNext();
        delete element;
        element = next;
    }
}

ICommonObject* ListElementFactory::BackgroundOf(ICommonObject* mask) {
    ICommonObject* background = mask != nullptr ? mask->GetSibling() : nullptr;
    if (background == nullptr || !background->IsObjectType(CommonObjectBase::kTiledObject)) return nullptr;
    return background;
}

void ListElementFactory::Hilite(LONG id, bool on) {
    ListElementData* element = GetElementByID(id);
    ICommonObject* mask = element != nullptr ? element->GetMask() : nullptr;
    auto* background = dynamic_cast<CommonObjectTiledObject*>(BackgroundOf(mask));
    // An unknown id, an unbuilt line and a missing background all end here, so `element` is not
    // null below.
    if (background == nullptr) return;
    if (on)
        background->SetColor(255, 0, 0, 50);
    else
        background->SetColor(128, 128, 128, 255);
    if (auto* icon = dynamic_cast<CommonObjectObject*>(background->GetSibling()))
        icon->SetPicture(element->GetIconName());
}

// Toggles the mark even when no line has been built yet. Returns the element's number from 1, or 0
// for an unknown id, in which case `out` receives null.
int ListElementFactory::OnElementSelected(LONG id, ListElementData** out) {
    ListElementData* element = GetElementByID(id);
    if (out != nullptr) *out = element;
    if (element == nullptr) return 0;
    element->ToggleCheck();
    ICommonObjectCollection* line = element->GetCollection();
    if (line != nullptr) {
        // The line keeps its place and size.
        line->Recalc();
        const tagPOINT32 offset = line->GetGroupOffset();
        const tagPOINT32 pos = line->GetPos();
        RebuildLine(element, element->GetMask(), pos.x - offset.x, pos.y - offset.y, line->GetWidth(),
                    line->GetHeight());
    }
    return GetElementNr(element);
}

// A right click changes no mark; an unknown id passes through as null and gives 0.
int ListElementFactory::OnElementRSelected(LONG id) { return GetElementNr(GetElementByID(id)); }

int ListElementFactory::OnElementDoubleSelected(LONG id) {
    ListElementData* element = GetElementByID(id);
    if (element == nullptr) return 0;
    element->ToggleCheck();
    ICommonObjectCollection* line = element->GetCollection();
    ICommonObject* mask = element->GetMask();
    if (line != nullptr) {
        line->Recalc();
        const tagPOINT32 offset = line->GetGroupOffset();
        const tagPOINT32 pos = line->GetPos();
        // A tree line also holds its decorations: its mask tells its height.
        const int height = IsTreeView() && mask != nullptr ? mask->GetHeight() : line->GetHeight();
        RebuildLine(element, mask, pos.x - offset.x, pos.y - offset.y, line->GetWidth(), height);
    }
    return GetElementNr(element);
}

int ListElementFactory::OnElementDoubleRSelected(LONG id) { return GetElementNr(GetElementByID(id)); }

// Walks the whole chain on each call, so keep the result rather than calling this in a loop
// condition.
int ListElementFactory::GetCountElements() {
    int count = 0;
    for (ListElementData* element = m_pFirstElement; element != nullptr; element = element->GetNext()) ++count;
    return count;
}

ListElementData* ListElementFactory::GetNthElement(int n) {
    if (n <= 0) return nullptr;
    // For n = 3 the loop takes two steps; an n beyond the end runs off the chain and gives null.
    ListElementData* element = m_pFirstElement;
    while (element != nullptr && --n > 0) element = element->GetNext();
    return element;
}

ListElementData* ListElementFactory::GetElementByID(LONG id) {
    // Elements without a line have mask id 0, so looking up 0 would otherwise return the first
    // unbuilt one.
    if (id <= 0) return nullptr;
    for (ListElementData* element = m_pFirstElement; element != nullptr; element = element->GetNext())
        if (element->GetMaskID() == id) return element;
    return nullptr;
}

int ListElementFactory::GetElementNr(ListElementData* element) {
    if (element == nullptr) return 0;
    int n = 1;
    for (ListElementData* pos = m_pFirstElement; pos != nullptr; pos = pos->GetNext(), ++n)
        if (pos == element) return n;
    return 0;
}

// Takes effect for lines built afterwards; existing ones keep their spacing until they are
// rebuilt.
void ListElementFactory::SetIconSpacing(int spacing) { m_iIconSpacing = spacing; }

bool ListElementFactory::IsTreeView() { return false; }

const char* ListElementFactory::GetGurrentFont() { return m_CurrentFont; }

// Existing text widgets are not touched; the new name is used from the next CreateElement on.
void ListElementFactory::SetFont(const char* font) { m_CurrentFont = font != nullptr ? font : ""; }
