/*
 * Keeps a page's objects, texts and transform matrices in maps and lists that must stay in step
 * with things that can die on their own. Creation enters a thing by name and sets a kill callback;
 * the callback later leads to ObjectKilled or TextKilled, which take the entries out again. Side
 * tables for kill sequences and owned pictures are keyed by the object, not its name, so they
 * still work after the name is removed or reused. Matrices are made on first request and shared by
 * the objects and texts that name them. Release, KillMatrices and DeleteOwnedPictures empty the
 * containers at the end.
 */
#include "VodororDLL/runtime/pages/PageContent.h"

#include <algorithm>
#include <map>
#include <utility>

#include "Platform/qvimage/DebugMonitor.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/richtext/FormattedTextApplication.h"
#include "VodororDLL/richtext/FormattedTextPicture.h"
#include "VodororDLL/richtext/TextObject.h"
#include "VodororDLL/runtime/matrices/MatrixCallBackSerializers.h"
#include "VodororDLL/runtime/matrices/TransformMatrix.h"
#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/LocString.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/runtime/screens/ObjectFunctions.h"
#include "VodororDLL/scripts/declarations/DynaGroup.h"
#include "VodororDLL/scripts/declarations/DynaObject.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"
#include "VodororDLL/scripts/text/DynaText.h"

namespace {

// A null name becomes the empty key, so null and "" reach the same map entry.
const char* PageContentName(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

// The formatted-text settings all pages share, and the page's answer for
// them (a page class may answer other settings).
FormattedTextApplication Page::sm_FormattedTextApplication;

FormattedTextApplication* Page::GetFormattedTextApplication(DynaFormattedText*) { return &sm_FormattedTextApplication; }

// ---- Objects --------------------------------------------------------------------

ActiveObject* PageContent::Object(const char* name) {
    if (DynaPage* script = m_pPage->GetDynaPage()) {
        // A declaration in the page script wins over a picture that has the same name.
        if (DynaObject* declaration = script->SearchObject(name)) return declaration->Activate(m_pPage);
    }
    // Without a declaration the name serves twice, as the map key and as the picture to show,
    // untiled at 0, 0.
    return AddObject(name, name, 0, 0, nullptr, 0, 0, 0, 0, nullptr);
}

ActiveObject* PageContent::AddObject(const char* name, const char* picture, long x, long y, DynaSeq* killSeq,
                                     short zOrder, int tiled, long width, long height, const char* matrixName) {
    Project* project = m_pPage->GetProject();
    LiveScreen* screen = m_pPage->GetScreen();
    ActiveObject* object = nullptr;
    if (tiled != 0) {
        // A side given as 0 takes the screen's current size, or stays 0 without a screen. On an
        // 800 by 600 screen, width 0 and height 40 give a picture of 800 by 40, which later
        // follows the page in width only.
        const long w = width != 0 ? width : (screen != nullptr ? screen->GetSizeX() : 0);
        const long h = height != 0 ? height : (screen != nullptr ? screen->GetSizeY() : 0);
        Picture* tile = project != nullptr ? project->Pic(picture, screen, 0) : nullptr;
        if (tile == nullptr) return nullptr;
        auto* tiledPicture = new TiledPicture(tile, static_cast<int32_t>(w), static_cast<int32_t>(h));
        object = VodororCreateActiveObjectFromPicture(m_pPage, static_cast<int>(x), static_cast<int>(y), tiledPicture,
                                                      zOrder);
        if (object == nullptr) {
            // No object has taken the tiled picture yet and it is in no table, so it has to be
            // deleted here.
            delete tiledPicture;
            return nullptr;
        }
        // From here on the picture lives as long as the object: ObjectKilled finds it through this
        // entry and deletes it.
        m_OwnedObjects[object] = tiledPicture;
        if (width == 0) m_WidthTiledPictures.push_back(tiledPicture);
        if (height == 0) m_HeightTiledPictures.push_back(tiledPicture);
    } else {
        object = VodororCreateActiveObject(project, m_pPage, static_cast<int>(x), static_cast<int>(y), picture, zOrder);
        if (object == nullptr) return nullptr;
    }
    if (matrixName != nullptr && *matrixName != '\0') object->SetTransformMatrix(Matrix(matrixName));
    m_pPage->SetKillCallback(&Page::DynaObjectKilled, object);

    // If the name is already taken, try_emplace leaves the entry as it is and added is false. The
    // former object then loses its link to the entry before the new one takes its place. It is not
    // killed, it merely can no longer be found by this name.
    const auto [entry, added] = m_Objects.try_emplace(PageContentName(name), object);
    if (!added) {
        entry->second->ClearMapIteratorInPage();
        entry->second = object;
    }
    object->SetMapIteratorInPage(entry);
    // Keyed by the object, so the sequence still runs at its death when the name has meanwhile
    // gone to another object.
    if (killSeq != nullptr) m_ObjectKillSeqs[object] = killSeq;
    return object;
}

ActiveObject* PageContent::FindObject(const char* name) const {
    const auto found = m_Objects.find(PageContentName(name));
    return found == m_Objects.end() ? nullptr : found->second;
}

void PageContent::RemoveObject(const char* name) {
    const auto found = m_Objects.find(PageContentName(name));
    if (found == m_Objects.end()) return;
    ActiveObject* object = found->second;
    CString toDie;
    if (DynaPage* script = m_pPage->GetDynaPage()) {
        // The name of the dying picture is fetched while the object is still entered; it stays
        // empty without a script, without a declaration or when the declaration gives none.
        if (DynaObject* declaration = script->SearchObject(name)) toDie = declaration->GetToDieSeqName(m_pPage);
    }
    // The entry goes before the object starts to die, so FindObject no longer returns it while a
    // dying picture plays. Its kill sequence and owned picture stay entered until ObjectKilled
    // handles them.
    m_Objects.erase(found);
    object->ClearMapIteratorInPage();
    if (!toDie.IsEmpty()) {
        VodororObjectSetPicture(m_pPage->GetProject(), object, toDie);
    } else {
        VodororKillActObj(object);
    }
}

void PageContent::MoveObjectTo(const char* name, int x, int y) {
    if (ActiveObject* object = FindObject(name)) object->MoveTo(CPoint32(x, y), 0);
}

TiledPicture* PageContent::TiledPictureOf(const char* name) const {
    ActiveObject* object = FindObject(name);
    if (object == nullptr) return nullptr;
    const auto owned = m_OwnedObjects.find(object);
    // The table holds plain Picture pointers; the checked cast gives null for an owned picture of
    // another kind.
    return owned == m_OwnedObjects.end() ? nullptr : dynamic_cast<TiledPicture*>(owned->second);
}

void PageContent::ObjectKilled(ActiveObject* object, bool inMap) {
    // The entry is looked up again rather than trusted: between the death
    // and this turn the name may have gone (RemoveObject) or gone to a new
    // object (AddObject), and only the dead object's own entry may go.
    if (inMap) {
        const auto entry = std::find_if(m_Objects.begin(), m_Objects.end(),
                                        [object](const auto& pair) { return pair.second == object; });
        if (entry != m_Objects.end()) m_Objects.erase(entry);
    }
    const auto killSeq = m_ObjectKillSeqs.find(object);
    if (killSeq != m_ObjectKillSeqs.end()) {
        // The sequence is read out and its entry erased before it runs, so it cannot run twice for
        // this object, even if the script comes back into this service. The owned picture still
        // exists while it runs.
        auto* sequence = static_cast<DynaSeq*>(killSeq->second);
        m_ObjectKillSeqs.erase(killSeq);
        sequence->Execute(m_pPage, nullptr, DynaSeq::kPage);
    }
    // Looked up after the kill sequence has run, so that changes the script made to the table are
    // seen.
    const auto owned = m_OwnedObjects.find(object);
    if (owned != m_OwnedObjects.end()) {
        Picture* picture = owned->second;
        m_OwnedObjects.erase(owned);
        // The picture must leave both stretch lists before it is deleted, otherwise the next
        // StretchTiledPictures would use a dead pointer. Removing it from a list it was never in
        // does nothing.
        m_WidthTiledPictures.remove(static_cast<TiledPicture*>(picture));
        m_HeightTiledPictures.remove(static_cast<TiledPicture*>(picture));
        delete picture;
    }
}

void PageContent::StretchTiledPictures(int width, int height) {
    if (width != -1) {
        // The -1 passed on leaves the other side alone. A picture made with both sides 0 is in
        // both lists, so a call with 640 and 480 reaches it twice, once for each side.
        for (TiledPicture* picture : m_WidthTiledPictures) picture->SetSize(width, -1);
    }
    if (height != -1) {
        for (TiledPicture* picture : m_HeightTiledPictures) picture->SetSize(-1, height);
    }
}

// Enter a picture once only, since Release deletes each entry of the list.
void PageContent::DeleteWithPage(Picture* picture) { m_PicturesToDelete.push_back(picture); }

// ---- Texts ----------------------------------------------------------------------

void PageContent::Text(const char* name, const char* text) {
    if (DynaPage* script = m_pPage->GetDynaPage()) {
        // A plain text is tried first, so it hides a formatted text declared under the same name.
        if (DynaText* declaration = script->SearchText(name)) {
            declaration->SetText(m_pPage, text);
            return;
        }
        if (DynaFormattedText* declaration = script->SearchFormattedText(name)) {
            declaration->SetText(m_pPage, text);
            return;
        }
    }
    QVDebugMonitor("VodororDLL_Page", "Page::Text - \"%s\" text/formattedtext not found", PageContentName(name));
}

void PageContent::Text(const char* name, LocString* text) {
    const CString value = text != nullptr ? text->Char(m_pPage, nullptr) : CString(PageContentName(name));
    // The cast selects the overload that takes characters; value keeps them alive until that call
    // returns.
    Text(name, static_cast<const char*>(value));
}

CString PageContent::Localize(const char* id) {
    Project* project = m_pPage->GetProject();
    LocString* string = project != nullptr ? project->GetLocString(id) : nullptr;
    return string != nullptr ? string->Char(m_pPage, nullptr) : CString("");
}

void PageContent::SetTextValue(const char* name, const char* text) {
    if (text == nullptr || *text == '\0') {
        m_TextMap.erase(PageContentName(name));
    } else {
        m_TextMap[PageContentName(name)] = text;
    }
}

CString PageContent::GetText(const char* name) {
    // A formatted text under this name hides a text value stored under it.
    if (FormattedTextPicture* picture = FindFormattedText(name)) return picture->GetText();
    const CString* value = FindTextValue(name);
    return value == nullptr ? CString("") : *value;
}

const CString* PageContent::FindTextValue(const char* name) const {
    const auto found = m_TextMap.find(PageContentName(name));
    return found == m_TextMap.end() ? nullptr : &found->second;
}

TextObject* PageContent::AddText(const char* name, Font* font, TextField* field, long x, long y,
                                 TextObjectNS::Alignment alignment, const char* text, short zOrder,
                                 const char* matrixName, const char* format) {
    // Matrix may create the group's matrix at this point; an unknown name gives null and the text
    // is made without one.
    TransformMatrix* matrix = matrixName != nullptr && *matrixName != '\0' ? Matrix(matrixName) : nullptr;
    auto* object = new TextObject(font, nullptr, 0, 0, alignment, m_pPage, m_pPage->GetScreen(), zOrder, matrix);
    if (field != nullptr) object->SetTextField(field);
    if (format != nullptr) object->SetFormat(format);
    object->SetText(text, static_cast<int>(x), static_cast<int>(y), alignment);
    // A text without a name is not entered and gets no kill callback here; the returned pointer is
    // then the caller's one way to it.
    if (name != nullptr) {
        TextObject*& entry = m_TextObjects[name];
        // A replaced text is not destroyed, it just loses the callback, because the page no longer
        // keeps an entry for it.
        if (entry != nullptr) entry->ClearKillCallback(&PageContent::TextKilled, this);
        entry = object;
        object->SetKillCallback(&PageContent::TextKilled, this);
        // The starting text is stored as the text value too, so GetText answers for this name; an
        // empty text removes an older value instead.
        SetTextValue(name, text);
    }
    return object;
}

void PageContent::TextKilled(void* content, TextObject* text) {
    auto& texts = static_cast<PageContent*>(content)->m_TextObjects;
    // The callback brings the text but not its name, so the entry is found by comparing pointers.
    std::erase_if(texts, [text](const auto& entry) { return entry.second == text; });
}

TextObject* PageContent::FindText(const char* name) const {
    const auto found = m_TextObjects.find(PageContentName(name));
    return found == m_TextObjects.end() ? nullptr : found->second;
}

void PageContent::AddFormattedText(const char* name, FormattedTextPicture* picture) {
    FormattedTextPicture*& entry = m_FormattedTexts[PageContentName(name)];
    // The new picture is in the map before the old one is deleted, so a lookup cannot meet the
    // deleted one. Entering the same picture again changes nothing, which keeps it from being
    // deleted while still in use.
    if (entry != picture) ReleaseFormattedText(std::exchange(entry, picture));
}

void PageContent::ReleaseFormattedText(FormattedTextPicture* picture) {
    if (picture == nullptr) return;
    // An object that still shows the picture (on a screen the page shares)
    // shows nothing from now on.
    if (ActiveObject* object = picture->GetActiveObject()) {
        // Picture and object are separated before the delete, so the object is not left with a
        // sequence that no longer exists.
        picture->SetActiveObject(nullptr);
        object->SetSequence(EmptySequence::GetTheEmptySequence());
    }
    delete picture;
}

FormattedTextPicture* PageContent::FindFormattedText(const char* name) const {
    const auto found = m_FormattedTexts.find(PageContentName(name));
    return found == m_FormattedTexts.end() ? nullptr : found->second;
}

// ---- Transform matrices -----------------------------------------------------------

TransformMatrix* PageContent::Search(int (TransformMatrix::*test)(const char*) const, const char* text) const {
    for (TransformMatrix* matrix : m_TransformMatrices) {
        // The test is a member function pointer, applied to one matrix after the other. With two
        // matrices of the same name the older one answers.
        if ((matrix->*test)(text) != 0) return matrix;
    }
    return nullptr;
}

TransformMatrix* PageContent::Matrix(const char* name) {
    if (name == nullptr) return nullptr;
    // A matrix made or added earlier is returned as it is, so callers using the same name share
    // one matrix and its bindings are made once.
    if (TransformMatrix* matrix = Search(&TransformMatrix::IsNamed, name)) return matrix;
    DynaPage* script = m_pPage->GetDynaPage();
    DynaGroup* group = script != nullptr ? script->SearchGroup(name) : nullptr;
    if (group == nullptr) return nullptr;
    TransformMatrix* matrix = group->CreateTransformMatrix(m_pPage);
    // A failed creation leaves nothing in the list, so a later call with this name tries again.
    if (matrix == nullptr) return nullptr;
    // A binding is made as the changed binding; the drag binding is moved
    // to its place first, so that the changed binding made after it stays.
    if (DynaSeq* dragChanged = group->GetDragChangedSequence()) {
        TransMatChangedCallBackSerializer* drag =
            m_pPage->SetTransMatChangedCallback(&Page::DynaTransMatChangedCallback, matrix, dragChanged);
        matrix->SetDragChangedCallbackSerializer(drag);
        matrix->SetChangedCallbackSerializer(nullptr);
    }
    if (DynaSeq* changed = group->GetChangedSequence()) {
        m_pPage->SetTransMatChangedCallback(&Page::DynaTransMatChangedCallback, matrix, changed);
    }
    m_TransformMatrices.push_back(matrix);
    return matrix;
}

void PageContent::AddMatrix(TransformMatrix* matrix) { m_TransformMatrices.push_back(matrix); }

void PageContent::GetGroupPosition(const char* name, int* x, int* y) {
    // Searches the existing matrices and does not go through Matrix, so asking for a position does
    // not create a group's matrix.
    if (TransformMatrix* matrix = Search(&TransformMatrix::IsNamed, name)) {
        int px = 0;
        int py = 0;
        // The origin is sent through the matrix, and where it lands is the translation: a matrix
        // that moves by 30 and 12 turns 0, 0 into 30, 12.
        matrix->Apply(px, py);
        *x = px;
        *y = py;
    }
}

void PageContent::SetGroupPosition(const char* name, int x, int y) {
    // Like GetGroupPosition this reaches existing matrices alone; for a group whose matrix has not
    // been made yet the call has no effect.
    if (TransformMatrix* matrix = Search(&TransformMatrix::IsNamed, name)) matrix->Reinit(x, y, 1);
}

// ---- The page's end -----------------------------------------------------------

void PageContent::DeleteOwnedPictures() {
    for (auto& [object, owned] : m_OwnedObjects) delete owned;
    // With the table empty, an ObjectKilled that comes later finds no picture and does not delete
    // it a second time.
    m_OwnedObjects.clear();
}

void PageContent::KillMatrices(TransformMatrix* (&anchors)[9]) {
    for (TransformMatrix* matrix : m_TransformMatrices) {
        for (TransformMatrix*& anchor : anchors) {
            // The search goes on after a hit, since several of the nine anchors may refer to the
            // same matrix. They are cleared before the kill so that none points to a dead matrix.
            if (anchor == matrix) anchor = nullptr;
        }
        TransformMatrix::Kill(matrix);
    }
    m_TransformMatrices.clear();
}

void PageContent::Release() {
    Project* project = m_pPage->GetProject();
    for (Picture* picture : m_PicturesToDelete) {
        // The project has to let go of the picture first, or it would keep a pointer to deleted
        // memory.
        if (project != nullptr) project->RemovePicture(picture);
        delete picture;
    }
    m_PicturesToDelete.clear();
    // The map is moved into a local before the pictures are released, so FindFormattedText finds
    // none of them while they are being deleted. The clear that follows makes sure the member is
    // empty, which a move alone does not promise.
    const std::map<CString, FormattedTextPicture*> pictures = std::move(m_FormattedTexts);
    m_FormattedTexts.clear();
    for (const auto& [name, picture] : pictures) ReleaseFormattedText(picture);
    // The texts may outlive the page on a screen it shared: they lose the
    // kill callback before the page forgets them.
    for (const auto& [name, text] : m_TextObjects) text->ClearKillCallback(&PageContent::TextKilled, this);
    m_TextObjects.clear();
}
