// The authoring build's half of DynaButtonArchive.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "Platform/mfc/Exceptions.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/commands/DynaCom.h"
#include "VodororDLL/scripts/declarations/DynaNameSet.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"
#include "VodororDLL/scripts/declarations/ScriptSourceText.h"

using script_source::Formatted;

namespace {

// The items of the text: each but the first after a comma; attached parts
// follow the item before directly.
class SourceItems {
public:
    // Keeps a reference, not a copy: items land directly in the caller's string, which must
    // outlive this object.
    explicit SourceItems(CString& text) : m_text(text) {}
    void Item(const CString& item) {
        // The comma goes in front of the new item, so the text needs no trimming at its end
        // whichever optional items are left out.
        if (m_any) m_text += ",";
        m_any = true;
        m_text += item;
    }
    // Leaves m_any alone, so an attached part neither gets a comma nor counts as an item.
    void Attach(const CString& part) { m_text += part; }

private:
    CString& m_text;
    bool m_any = false;
};

// The key text's first byte as a signed 8-bit number.
int KeyChar(const SimpString* key) {
    const CString text = key->GetName();
    // An empty text gives 0. The signed cast makes bytes above 127 negative: 'A' gives 65, while
    // byte 200 gives 200 - 256 = -56.
    return static_cast<signed char>(text.IsEmpty() ? '\0' : text[0]);
}

}  // namespace

// Builds the declaration text by appending optional items to the header in a fixed order. Absent
// pointers and default numbers produce nothing, so the commas are left to SourceItems. Both helper
// lambdas hold items by reference, and items in turn refers to text, which is why the finished
// string can be returned from text at the end.
CString DynaButton_Scripted::DumpSource() {
    CString text = CString("Button(\"") + GetName() + "\") =";
    SourceItems items(text);
    const auto name = [&items](const char* item, const SimpString* string) {
        if (string != nullptr) items.Item(CString("\r\n\t") + item + "(" + string->DumpSource() + ")");
    };
    // Unlike name, this adds no parentheses: the sequence's own text follows the keyword directly.
    const auto sequence = [&items](const char* item, const DynaSeq* seq) {
        if (seq != nullptr) items.Item(CString("\r\n\t") + item + seq->DumpSource());
    };

    name("Mask", m_pMaskName);
    name("InactName", m_pInactiveName);
    name("ActName", m_pActiveName);
    name("Right ActName", m_pRActiveName);
    name("Right Left ActName", m_pRLActiveName);
    name("DisabName", m_pDisabledName);
    name("FocusName", m_pFocusName);
    if (m_pPressedNameSet != nullptr) items.Item("\r\n\tPressed(" + m_pPressedNameSet->DumpSource() + ")");
    if (m_pGrayedNameSet != nullptr) items.Item("\r\n\tGrayed(" + m_pGrayedNameSet->DumpSource() + ")");
    // The key is written as a number, not as a character, so a key text starting with 'A' gives
    // "Key Char 65".
    if (m_pClickKey != nullptr) items.Item(Formatted("\r\n\tKey Char %d", KeyChar(m_pClickKey)));
    if (m_pRClickKey != nullptr) items.Item(Formatted("\r\n\tRight Key Char %d", KeyChar(m_pRClickKey)));
    sequence("Click", m_pClickSeq);
    sequence("Right Click", m_pRClickSeq);
    sequence("CancelClick", m_pCancelClickSeq);
    sequence("Right CancelClick", m_pCancelRClickSeq);
    sequence("DoubleClick", m_pDoubleClickSeq);
    sequence("Right DoubleClick", m_pRDoubleClickSeq);
    sequence("In", m_pInSeq);
    sequence("Out", m_pOutSeq);
    // The repeat delays choose the form. With a sequence and delays 500 and 100 the item begins
    // "Down Repeat(500, 100), "; with both delays zero it is plain "Down". Without a sequence,
    // nonzero delays still get an item of their own, "Repeat(500, 100)".
    if (m_pDownSeq != nullptr) {
        if (m_nDownInitialDelay == 0 && m_nDownDelay == 0) {
            items.Item("\r\n\tDown" + m_pDownSeq->DumpSource());
        } else {
            items.Item(Formatted("\r\n\tDown Repeat(%d, %d), ", m_nDownInitialDelay, m_nDownDelay) +
                       m_pDownSeq->DumpSource());
        }
    } else if (m_nDownInitialDelay != 0 || m_nDownDelay != 0) {
        items.Item(Formatted("\r\n\tRepeat(%d, %d)", m_nDownInitialDelay, m_nDownDelay));
    }
    if (m_pRDownSeq != nullptr) {
        if (m_nRDownInitialDelay == 0 && m_nRDownDelay == 0) {
            items.Item("\r\n\tRight Down" + m_pRDownSeq->DumpSource());
        } else {
            items.Item(Formatted("\r\n\tRight Down Repeat(%d, %d), ", m_nRDownInitialDelay, m_nRDownDelay) +
                       m_pRDownSeq->DumpSource());
        }
    }
    // One nonzero step is enough, and both are then written: 0 and 5 give "Step(0, 5)".
    if (m_nStepX != 0 || m_nStepY != 0) items.Item(Formatted("\r\n\tStep(%d, %d)", m_nStepX, m_nStepY));
    sequence("BeginDrag", m_pBeginDragSeq);
    sequence("Right BeginDrag", m_pRBeginDragSeq);
    sequence("CancelDrag", m_pCancelDragSeq);
    if (m_nZOrder != 0) items.Item(Formatted("\r\n\tZOrder(%hd)", m_nZOrder));
    // Only zero or nonzero matters to the text; the stored number itself is not written.
    if (m_nKeepCursor != 0) items.Item("\r\n\tKeepCursor");
    // A relative position is written even at 0, 0, because the name alone carries meaning. Without
    // a name, 0, 0 counts as the default and is left out.
    if (m_pRelativeName != nullptr) {
        items.Item(Formatted("\r\n\tPos(%d, %d, relative(", m_lPosX, m_lPosY) + DynaCom::ScriptSource(m_pRelativeName) + "))");
    } else if (m_lPosX != 0 || m_lPosY != 0) {
        items.Item(Formatted("\r\n\tPos(%d, %d)", m_lPosX, m_lPosY));
    }
    name("CursorName", m_pCursorName);
    name("Group", m_pGroupName);
    name("DragGroup", m_pDragGroupName);
    name("Right DragGroup", m_pRDragGroupName);

    // Writes the drag item of one mouse button, then attaches its restrictions and visibility.
    // Bounds run min x, min y, max x, max y. Any bound above zero writes all four, so 0, 0, 300,
    // 200 gives "Dragable(0, 0, 300, 200)". Four negative bounds give the bare keyword. Anything
    // else, such as four zeros, writes no drag item.
    const auto dragable = [this, &items](bool right) {
        const short bounds[4] = {right ? m_nRDragMinX : m_nDragMinX, right ? m_nRDragMinY : m_nDragMinY,
                                 right ? m_nRDragMaxX : m_nDragMaxX, right ? m_nRDragMaxY : m_nDragMaxY};
        bool anyAbove = false, allBelow = true;
        for (short bound : bounds) {
            anyAbove = anyAbove || bound > 0;
            allBelow = allBelow && bound < 0;
        }
        const char* item = right ? "\r\n\tRight Dragable" : "\r\n\tDragable";
        if (anyAbove) {
            items.Item(item + Formatted("(%d, %d, %d, %d)", bounds[0], bounds[1], bounds[2], bounds[3]));
        } else if (allBelow) {
            items.Item(item);
        }
        if (m_pRestricts != nullptr) {
            for (const Restrict* restrict : *m_pRestricts) {
                // Both buttons share one list, so each call picks out the entries of its own side.
                if (restrict->m_bRight != right) continue;
                CString part = " Restrict(";
                // The modifiers are bits that combine: 5 is 1 + 4 and gives "Shift, Alt, ". Each
                // name brings its own comma because the angles follow in the same parentheses;
                // with angles 0 and 90 the left button's part reads " Restrict(Shift, Alt, 0,
                // 90)".
                if (restrict->m_lModifiers & 1) part += "Shift, ";
                if (restrict->m_lModifiers & 2) part += "Ctrl, ";
                if (restrict->m_lModifiers & 4) part += "Alt, ";
                bool first = true;
                for (LONG angle : * restrict->m_pAngles) {
                    if (!first) part += right ? " ," : ", ";
                    first = false;
                    part += Formatted("%d", angle);
                }
                items.Attach(part + ")");
            }
        }
        const LONG visibility = right ? m_lRDragVisibility : m_lDragVisibility;
        // kNoVisibility marks an unset value; any other number is written out.
        if (visibility != kNoVisibility) items.Attach(Formatted(" Visibility(%d)", visibility));
    };
    // Left must be finished before right begins, since attached parts join whatever item was
    // written last.
    dragable(false);
    dragable(true);

    return text + "\r\n\r\n";
}

// Writes the current layout in full, without version tests, in exactly the order Serialize reads
// it; the numbers in the comments name the version block each group belongs to. A change to one
// method needs the same change in the other.
void DynaButton_Scripted::Store(CArchive& ar) {
    // 29..25
    ar.WriteObject(m_pCancelDragSeq);
    ar.WriteObject(m_pLayoutInfo);
    // The width written follows the member's type, while Serialize names its width explicitly.
    // Changing such a member from short to LONG would therefore break the match without a compile
    // error.
    ar << m_nStepX << m_nStepY;
    ar.WriteObject(m_pRelativeName);
    ar << m_lDragVisibility << m_lRDragVisibility;
    // 24
    ar << static_cast<LONG>(m_pRestricts != nullptr ? m_pRestricts->size() : 0);
    // A missing list has already been written as count zero, so the reader needs no separate mark
    // for it.
    if (m_pRestricts != nullptr) {
        for (const Restrict* restrict : *m_pRestricts) {
            // Each entry is a side byte, the modifiers, the angle count and then the angles: with
            // two angles, 1 + 4 + 4 + 2 * 4 = 17 bytes.
            ar << static_cast<BYTE>(restrict->m_bRight ? 1 : 0) << restrict->m_lModifiers
               << static_cast<LONG>(restrict->m_pAngles->size());
            for (LONG angle : * restrict->m_pAngles) ar << angle;
        }
    }
    ar << static_cast<BYTE>(m_bDownIgnore ? 1 : 0) << static_cast<BYTE>(m_bRDownIgnore ? 1 : 0);
    // 23
    ar << m_nDownInitialDelay << m_nDownDelay << m_nRDownInitialDelay << m_nRDownDelay;
    // 22
    ar.WriteObject(m_pRDragGroupName);
    ar << m_nRDragMinX << m_nRDragMinY << m_nRDragMaxX << m_nRDragMaxY;
    ar.WriteObject(m_pRActiveName);
    ar.WriteObject(m_pRLActiveName);
    ar.WriteObject(m_pRClickKey);
    ar.WriteObject(m_pRBeginDragSeq);
    ar.WriteObject(m_pRClickSeq);
    ar.WriteObject(m_pCancelRClickSeq);
    ar.WriteObject(m_pRDoubleClickSeq);
    ar.WriteObject(m_pRDownSeq);
    ar.WriteObject(m_pPressedNameSet);
    ar.WriteObject(m_pGrayedNameSet);
    // 21
    StringPool::StoreName(ar, m_pCheckDragDropFunc);
    ar.WriteObject(m_pCheckDragDropParm);
    StringPool::StoreName(ar, m_pDoDragDropFunc);
    ar.WriteObject(m_pDoDragDropParm);
    // 20..14
    ar.WriteObject(m_pInitSeq);
    ar.WriteObject(m_pKillSeq);
    ar.WriteObject(m_pClickKey);
    ar.WriteObject(m_pCancelClickSeq);
    ar.WriteObject(m_pDownSeq);
    ar << m_nDragMinX << m_nDragMinY << m_nDragMaxX << m_nDragMaxY;
    ar.WriteObject(m_pDragGroupName);
    ar.WriteObject(m_pGroupName);
    ar.WriteObject(m_pCursorName);
    // 13
    ar.WriteObject(m_pDoubleClickSeq);
    ar.WriteObject(m_pBeginDragSeq);
    ar << m_nZOrder;
    ar.WriteObject(m_pFocusName);
    ar << m_nKeepCursor;
    ar.WriteObject(m_pDisabledName);
    StringPool::StoreName(ar, m_pName);
    ar << m_lPosX << m_lPosY;
    ar.WriteObject(m_pMaskName);
    ar.WriteObject(m_pInactiveName);
    ar.WriteObject(m_pActiveName);
    ar.WriteObject(m_pClickSeq);
    ar.WriteObject(m_pInSeq);
    ar.WriteObject(m_pOutSeq);
}
