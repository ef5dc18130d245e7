// The page's named things: active objects (tiled or not, with kill
// sequences and owned pictures), text values, localised texts, text objects
// and formatted texts, and named transform matrices.  (Edit fields are the
// edit service's, PageEdits.)
#include <algorithm>
#include <map>
#include <utility>

#include "Platform/qvimage/DebugMonitor.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/richtext/FormattedTextApplication.h"
#include "VodororDLL/richtext/FormattedTextPicture.h"
#include "VodororDLL/richtext/TextObject.h"
#include "VodororDLL/runtime/conditions/CallBackSerializers.h"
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

// Turns a null name into "" so that it can be a map key; null and "" therefore mean the same entry
// in the maps looked up through it.
const char* Safe(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

FormattedTextApplication Page::sm_FormattedTextApplication;

// The argument is not used: one application object serves the formatted texts of every page.
FormattedTextApplication* Page::GetFormattedTextApplication(DynaFormattedText*) { return &sm_FormattedTextApplication; }

// ---- Objects --------------------------------------------------------------------

ActiveObject* Page::Object(const char* name) {
    // The script's declaration wins. Without one the name also serves as the picture name, and the
    // object is made at 0, 0.
    if (m_pDynaPage != nullptr) {
        if (DynaObject* declaration = m_pDynaPage->SearchObject(name)) return declaration->Activate(this);
    }
    return AddObject(name, name, 0, 0, nullptr, 0, 0, 0, 0, nullptr);
}

// Makes an object and enters it under its name; null means that the picture or the object could
// not be made, and then nothing has been recorded. The kill sequence and the tiled picture are
// recorded by object, not by name, so they stay with the object when its name passes to another.
ActiveObject* Page::AddObject(const char* name, const char* picture, long x, long y, DynaSeq* killSeq, short zOrder,
                              int tiled, long width, long height, const char* matrixName) {
    ActiveObject* object = nullptr;
    if (tiled != 0) {
        // A width or height of 0 means that of the screen. On a screen of 800 by 600, width 0 and
        // height 50 give a tiled picture of 800 by 50, which is then listed below for its width
        // only.
        const long w = width != 0 ? width : (m_pScreen != nullptr ? m_pScreen->GetSizeX() : 0);
        const long h = height != 0 ? height : (m_pScreen != nullptr ? m_pScreen->GetSizeY() : 0);
        Picture* tile = m_pProject != nullptr ? m_pProject->Pic(picture, m_pScreen, 0) : nullptr;
        if (tile == nullptr) return nullptr;
        auto* tiledPicture = new TiledPicture(tile, static_cast<int32_t>(w), static_cast<int32_t>(h));
        object =
            VodororCreateActiveObjectFromPicture(this, static_cast<int>(x), static_cast<int>(y), tiledPicture, zOrder);
        if (object == nullptr) {
            // No object took the picture, so it is deleted here; after this point the page owns it
            // through m_OwnedObjects until DynaObjectKilled.
            delete tiledPicture;
            return nullptr;
        }
        m_content.m_OwnedObjects[object] = tiledPicture;
        if (width == 0) m_content.m_WidthTiledPictures.push_back(tiledPicture);
        if (height == 0) m_content.m_HeightTiledPictures.push_back(tiledPicture);
    } else {
        object = VodororCreateActiveObject(m_pProject, this, static_cast<int>(x), static_cast<int>(y), picture, zOrder);
        if (object == nullptr) return nullptr;
    }
    if (matrixName != nullptr && *matrixName != '\0') object->SetTransformMatrix(GetTransformMatrix(matrixName));
    // Leads to DynaObjectKilled, which clears up the page's records once the object has died.
    SetKillCallback(&Page::DynaObjectKilled, object);

    const auto [entry, added] = m_content.m_Objects.try_emplace(Safe(name), object);
    // try_emplace leaves an existing entry as it is, so a reused name is handled here. The earlier
    // object is not killed; it only loses its name, and must drop its iterator because the entry
    // now belongs to the new object.
    if (!added) {
        entry->second->ClearMapIteratorInPage();
        entry->second = object;
    }
    // Iterators of a std::map stay valid while other entries come and go, so the object may keep
    // this one until its own entry is erased or taken over.
    object->SetMapIteratorInPage(entry);
    if (killSeq != nullptr) m_content.m_ObjectKillSeqs[object] = killSeq;
    return object;
}

ActiveObject* Page::GetAO(const char* name) {
    // Looks only among the objects already made; unlike Object it never makes one.
    const auto found = m_content.m_Objects.find(Safe(name));
    return found == m_content.m_Objects.end() ? nullptr : found->second;
}

void Page::KillObject(const char* name) { RemoveObject(name); }

void Page::RemoveObject(const char* name) {
    const auto found = m_content.m_Objects.find(Safe(name));
    if (found == m_content.m_Objects.end()) return;
    ActiveObject* object = found->second;
    CString toDie;
    if (m_pDynaPage != nullptr) {
        if (DynaObject* declaration = m_pDynaPage->SearchObject(name)) toDie = declaration->GetToDieSeqName(this);
    }
    // The name is freed before the object is changed or killed, so a new object can take it at
    // once. The iterator the object held is no longer valid after the erase and is cleared right
    // away.
    m_content.m_Objects.erase(found);
    object->ClearMapIteratorInPage();
    // An object with a to-die sequence is not killed here: it goes on without a name, showing that
    // sequence. Its kill sequence and owned picture wait for DynaObjectKilled in either case.
    if (!toDie.IsEmpty()) {
        VodororObjectSetPicture(m_pProject, object, toDie);
    } else {
        VodororKillActObj(object);
    }
}

void Page::MoveObjectTo(const char* name, int x, int y) {
    if (ActiveObject* object = GetAO(name)) object->MoveTo(CPoint32(x, y), 0);
}

TiledPicture* Page::GetTiledPicOfObject(const char* name) {
    ActiveObject* object = GetAO(name);
    if (object == nullptr) return nullptr;
    // Only objects made by AddObject as tiled have an entry here; others give null.
    const auto owned = m_content.m_OwnedObjects.find(object);
    return owned == m_content.m_OwnedObjects.end() ? nullptr : dynamic_cast<TiledPicture*>(owned->second);
}

void Page::DynaObjectKilled(ActiveObject* object, bool inMap, std::map<CString, ActiveObject*>::iterator) {
    // The entry is looked up again rather than trusted: between the death
    // and this turn the name may have gone (RemoveObject) or gone to a new
    // object (AddObject), and only the dead object's own entry may go.
    if (inMap) {
        const auto entry = std::find_if(m_content.m_Objects.begin(), m_content.m_Objects.end(),
                                        [object](const auto& pair) { return pair.second == object; });
        if (entry != m_content.m_Objects.end()) m_content.m_Objects.erase(entry);
    }
    const auto killSeq = m_content.m_ObjectKillSeqs.find(object);
    if (killSeq != m_content.m_ObjectKillSeqs.end()) {
        auto* sequence = static_cast<DynaSeq*>(killSeq->second);
        // The entry is erased before the sequence runs, since the script may itself add or remove
        // objects and change this map.
        m_content.m_ObjectKillSeqs.erase(killSeq);
        sequence->Execute(this, nullptr, DynaSeq::kPage);
    }
    // Looked up only after the kill sequence has run, so no iterator is held across the script.
    const auto owned = m_content.m_OwnedObjects.find(object);
    if (owned != m_content.m_OwnedObjects.end()) {
        Picture* picture = owned->second;
        m_content.m_OwnedObjects.erase(owned);
        // Both size lists must forget the picture before it is deleted; remove does nothing in a
        // list that does not hold it.
        m_content.m_WidthTiledPictures.remove(static_cast<TiledPicture*>(picture));
        m_content.m_HeightTiledPictures.remove(static_cast<TiledPicture*>(picture));
        delete picture;
    }
}

// ---- Texts ----------------------------------------------------------------------

void Page::Text(const char* name, const char* text) {
    if (m_pDynaPage != nullptr) {
        // A plain text declaration comes before a formatted one of the same name, and only the
        // first match is set.
        if (DynaText* declaration = m_pDynaPage->SearchText(name)) {
            declaration->SetText(this, text);
            return;
        }
        if (DynaFormattedText* declaration = m_pDynaPage->SearchFormattedText(name)) {
            declaration->SetText(this, text);
            return;
        }
    }
    QVDebugMonitor("VodororDLL_Page", "Page::Text - \"%s\" text/formattedtext not found", Safe(name));
}

void Page::Text(const char* name, LocString* text) {
    // Without a localised string the text shows its own name.
    const CString value = text != nullptr ? text->Char(this, nullptr) : CString(Safe(name));
    Text(name, static_cast<const char*>(value));
}

CString Page::StringLocalize(const char* id) {
    LocString* string = m_pProject != nullptr ? m_pProject->GetLocString(id) : nullptr;
    return string != nullptr ? string->Char(this, nullptr) : CString("");
}

void Page::SetTextText(const char* name, const char* text) {
    // An empty text is stored as no entry at all; GetText gives "" for both.
    if (text == nullptr || *text == '\0') {
        m_content.m_TextMap.erase(Safe(name));
    } else {
        m_content.m_TextMap[Safe(name)] = text;
    }
}

CString Page::GetText(const char* name) {
    // The picture of a formatted text is asked first, so its current text hides a value stored
    // under the same name.
    if (FormattedTextPicture* picture = FindFormattedText(name)) return picture->GetText();
    const auto found = m_content.m_TextMap.find(Safe(name));
    return found == m_content.m_TextMap.end() ? CString("") : found->second;
}

TextObject* Page::AddText(DynaText*, const char* name, Font* font, TextField* field, long x, long y,
                          TextObjectNS::Alignment alignment, const char* text, short zOrder, const char* matrixName,
                          const char* format) {
    TransformMatrix* matrix = matrixName != nullptr && *matrixName != '\0' ? GetTransformMatrix(matrixName) : nullptr;
    auto* object = new TextObject(font, nullptr, 0, 0, alignment, this, m_pScreen, zOrder, matrix);
    // Field and format are set before SetText, so they are already in place when the text arrives.
    if (field != nullptr) object->SetTextField(field);
    if (format != nullptr) object->SetFormat(format);
    object->SetText(text, static_cast<int>(x), static_cast<int>(y), alignment);
    // A text without a name is not recorded: FindTextA cannot find it, and its death is not
    // reported to the page.
    if (name != nullptr) {
        TextObject*& entry = m_content.m_TextObjects[name];
        // The replaced text lives on outside the map, where ForgetTexts no longer reaches it. Its
        // callback is cleared here so that it cannot call a page that has ended.
        if (entry != nullptr) entry->ClearKillCallback(&Page::staticTextKilled, this);
        entry = object;
        object->SetKillCallback(&Page::staticTextKilled, this);
        // Keeps the value in step, so that GetText answers with the text just shown.
        SetTextText(name, text);
    }
    return object;
}

void Page::staticTextKilled(void* data, TextObject* text) {
    auto& texts = static_cast<Page*>(data)->m_content.m_TextObjects;
    // Compares the object, not the name, so a newer text under the same name is not dropped.
    std::erase_if(texts, [text](const auto& entry) { return entry.second == text; });
}

void Page::ForgetTexts() {
    // The texts are not deleted here. Their callbacks are cleared first, so one that outlives the
    // page does not call back into it.
    for (const auto& [name, text] : m_content.m_TextObjects) text->ClearKillCallback(&Page::staticTextKilled, this);
    m_content.m_TextObjects.clear();
}

TextObject* Page::FindTextA(const char* name) {
    const auto found = m_content.m_TextObjects.find(Safe(name));
    return found == m_content.m_TextObjects.end() ? nullptr : found->second;
}

void Page::AddFormattedText(const char* name, FormattedTextPicture* picture) {
    FormattedTextPicture*& entry = m_content.m_FormattedTexts[Safe(name)];
    // Entering the same picture again must do nothing, or the picture in use would be deleted. For
    // another one, the entry already holds the new picture when the old one is released.
    if (entry != picture) ReleaseFormattedText(std::exchange(entry, picture));
}

void Page::ReleaseFormattedText(FormattedTextPicture* picture) {
    if (picture == nullptr) return;
    // An object that still shows the picture (on a screen the page shares)
    // shows nothing from now on.
    if (ActiveObject* object = picture->GetActiveObject()) {
        // The link from the picture is cut first, then the object gets the empty sequence, so
        // neither refers to the other when the picture is deleted.
        picture->SetActiveObject(nullptr);
        object->SetSequence(EmptySequence::GetTheEmptySequence());
    }
    delete picture;
}

void Page::DeleteFormattedTexts() {
    // The map is emptied before the first picture is released, so a lookup made meanwhile finds
    // none of them. The clear is needed because a moved-from map need not be empty.
    const std::map<CString, FormattedTextPicture*> pictures = std::move(m_content.m_FormattedTexts);
    m_content.m_FormattedTexts.clear();
    for (const auto& [name, picture] : pictures) ReleaseFormattedText(picture);
}

FormattedTextPicture* Page::FindFormattedText(const char* name) {
    const auto found = m_content.m_FormattedTexts.find(Safe(name));
    return found == m_content.m_FormattedTexts.end() ? nullptr : found->second;
}

// ---- Transform matrices -----------------------------------------------------------

TransformMatrix* Page::Search(int (TransformMatrix::*test)(const char*) const, const char* text) {
    for (TransformMatrix* matrix : m_TransformMatrices) {
        // The first match in list order wins, so of two matrices with one name the earlier added
        // is found.
        if ((matrix->*test)(text) != 0) return matrix;
    }
    return nullptr;
}

TransformMatrix* Page::GetTransformMatrix(const char* name) {
    if (name == nullptr) return nullptr;
    // A matrix is made from the script's group on first use and found here afterwards, so all
    // users of a name share one matrix. A name with neither gives null and is not remembered.
    if (TransformMatrix* matrix = Search(&TransformMatrix::IsNamed, name)) return matrix;
    DynaGroup* group = m_pDynaPage != nullptr ? m_pDynaPage->SearchGroup(name) : nullptr;
    if (group == nullptr) return nullptr;
    TransformMatrix* matrix = group->CreateTransformMatrix(this);
    if (matrix == nullptr) return nullptr;
    // A binding is made as the changed binding; the drag binding is moved
    // to its place first, so that the changed binding made after it stays.
    if (DynaSeq* dragChanged = group->GetDragChangedSequence()) {
        TransMatChangedCallBackSerializer* drag =
            SetTransMatChangedCallback(&Page::DynaTransMatChangedCallback, matrix, dragChanged);
        matrix->SetDragChangedCallbackSerializer(drag);
        // Empties the changed place, so a group with only a drag sequence does not have the same
        // binding in both.
        matrix->SetChangedCallbackSerializer(nullptr);
    }
    if (DynaSeq* changed = group->GetChangedSequence()) {
        SetTransMatChangedCallback(&Page::DynaTransMatChangedCallback, matrix, changed);
    }
    // Listed only when its bindings are complete; from here on Search can find it.
    m_TransformMatrices.push_back(matrix);
    return matrix;
}

void Page::AddTransformMatrix(TransformMatrix* matrix) { m_TransformMatrices.push_back(matrix); }

void Page::GetGroupPosition(const char* name, int* x, int* y) {
    // Asks only for matrices already made and does not create one from the script. For an unknown
    // name x and y are left untouched, so the caller must set them beforehand.
    if (TransformMatrix* matrix = Search(&TransformMatrix::IsNamed, name)) {
        int px = 0;
        int py = 0;
        // The position is where the matrix takes the point 0, 0: one that only shifts by 30, 40
        // gives 30, 40.
        matrix->Apply(px, py);
        *x = px;
        *y = py;
    }
}

void Page::SetGroupPosition(const char* name, int x, int y) {
    // Has no effect on a group whose matrix is not made yet; the position is not kept for later.
    if (TransformMatrix* matrix = Search(&TransformMatrix::IsNamed, name)) matrix->Reinit(x, y, 1);
}
