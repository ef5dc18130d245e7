// The open elements of the HTML export and the list operations on them.
#include "VodororDLL/richtext/FormattedTextHtmlTag.h"

#include <iterator>
#include <memory>
#include <vector>

#include "VodororDLL/richtext/FormattedTextApplication.h"

namespace {

using Tag = FormattedText::HTMLTag;
using List = FormattedText::HTMLTagList;

// The id is the letter followed directly by the index, so 'f' and 3 give <span id=f3>. The content
// is appended after Format has run and never passes through it, so a percent sign in the exported
// text cannot be taken for a format specification.
CString SpanElement(char letter, int index, const CString& content) {
    CString out;
    out.Format("<span id=%c%d>", letter, index);
    out += content;
    out += "</span>";
    return out;
}

}  // namespace

// Renders this element alone: content already holds the finished HTML of whatever was closed
// inside it. The application supplies the numbers in the span ids and the extra tag at the end of
// a cell.
CString FormattedText::HTMLTag::GetString(FormattedTextApplication* application) const {
    // Declared outside the if block because application points into it until the return.
    std::unique_ptr<FormattedTextApplication> temporary;
    if (!application) {
        temporary = std::make_unique<FormattedTextApplication>();
        application = temporary.get();
    }
    // The range test depends on the order of the enumerators: a type placed between HTMLBold and
    // HTMLLink would also vanish when it is empty.
    if (HTMLIsSwapperTag(type) || (type >= HTMLBold && type <= HTMLLink)) {
        if (content.GetLength() == 0) return CString();
    }
    switch (type) {
        case HTMLText:
            return content;
        case HTMLTable:
            return "<table" + attribute + ">" + content + "</table>\r\n";
        case HTMLRow:
            return "\r\n<tr" + attribute + ">" + content + "</tr>";
        case HTMLCell:
            return "\r\n<td" + attribute + ">" + content + application->GetClearpixelTag(value, false) + "</td>";
        case HTMLParagraph:
            return "<p" + attribute + ">" + content + "</p>";
        case HTMLFace: return SpanElement('f', application->GetFontIdx(WyString(attribute)), content);
        case HTMLSize: return SpanElement('s', application->GetSizeIdx(value), content);
        case HTMLColor: return SpanElement('c', application->GetColorIdx(value), content);
        case HTMLBold:
            return "<b>" + content + "</b>";
        case HTMLItalic:
            return "<i>" + content + "</i>";
        case HTMLUnderline:
            return "<u>" + content + "</u>";
        case HTMLLink:
            return "<a " + attribute + ">" + content + "</a>";
        // The combined spans read the fields as TryToMergeWith leaves them: the face in attribute,
        // the size in value, the colour in secondValue. Face with colour is the exception and
        // keeps its colour in value.
        case HTMLFaceSize: return SpanElement('a', application->GetFontSizeIdx(WyString(attribute), value), content);
        case HTMLFaceColor: return SpanElement('b', application->GetFontColorIdx(WyString(attribute), value), content);
        case HTMLSizeColor: return SpanElement('e', application->GetSizeColorIdx(value, secondValue), content);
        case HTMLFaceSizeColor:
            return SpanElement('g', application->GetFontSizeColorIdx(WyString(attribute), value, secondValue), content);
    }
    return CString();
}

// Text already written here would come under the inner element's style after a merge, so only an
// empty element may take one over. On false neither element has changed. On true the inner element
// is still in its list, and the caller has to erase it.
bool FormattedText::HTMLTag::TryToMergeWith(HTMLTag* inner) {
    if (content.GetLength() != 0) return false;
    const int old = value;
    // Packs both types into one number so that each pair has its own case. The pairs stay distinct
    // only while every inner type is below 16.
    switch (type * 16 + inner->type) {
        case HTMLFace * 16 + HTMLSize:
            type = HTMLFaceSize;
            value = inner->value;
            break;
        case HTMLFace * 16 + HTMLColor:
            type = HTMLFaceColor;
            value = inner->value;
            break;
        case HTMLFace * 16 + HTMLSizeColor:
            type = HTMLFaceSizeColor;
            value = inner->value;
            secondValue = inner->secondValue;
            break;
        case HTMLSize * 16 + HTMLFace:
            type = HTMLFaceSize;
            attribute = inner->attribute;
            break;
        case HTMLSize * 16 + HTMLColor:
            type = HTMLSizeColor;
            secondValue = inner->value;
            break;
        // The own value is the size and stays where it is. The inner element keeps its colour in
        // value, and it moves to secondValue here.
        case HTMLSize * 16 + HTMLFaceColor:
            type = HTMLFaceSizeColor;
            attribute = inner->attribute;
            secondValue = inner->value;
            break;
        case HTMLColor * 16 + HTMLFace:
            type = HTMLFaceColor;
            attribute = inner->attribute;
            break;
        // The colour was in value, which the size needs now. A colour of 255 around a size of 12
        // ends as value 12 and secondValue 255.
        case HTMLColor * 16 + HTMLSize:
            type = HTMLSizeColor;
            secondValue = old;
            value = inner->value;
            break;
        case HTMLColor * 16 + HTMLFaceSize:
            type = HTMLFaceSizeColor;
            attribute = inner->attribute;
            secondValue = old;
            value = inner->value;
            break;
        case HTMLFaceSize * 16 + HTMLColor:
            type = HTMLFaceSizeColor;
            secondValue = inner->value;
            break;
        // Face with colour holds the colour in value, so it has to move to secondValue before the
        // size takes its place.
        case HTMLFaceColor * 16 + HTMLSize:
            type = HTMLFaceSizeColor;
            secondValue = old;
            value = inner->value;
            break;
        // Size and colour already sit in the fields the triple uses, so only the face name is
        // missing.
        case HTMLSizeColor * 16 + HTMLFace:
            type = HTMLFaceSizeColor;
            attribute = inner->attribute;
            break;
        default:
            return false;
    }
    content = inner->content;
    return true;
}

bool FormattedText::HTMLIsTagOpen(HTMLTagList& list, HTMLTagType type) {
    for (const Tag& tag : list) {
        if (tag.type == type) return true;
    }
    return false;
}

// The front of the list is the outermost element, so with several of one type open the outermost
// one supplies the attribute. The argument keeps its old value when the result is false.
bool FormattedText::HTMLIsTagOpen(HTMLTagList& list, HTMLTagType type, WyString& attribute) {
    for (const Tag& tag : list) {
        if (tag.type == type) {
            attribute = WyString(tag.attribute);
            return true;
        }
    }
    return false;
}

bool FormattedText::HTMLIsTagOpen(HTMLTagList& list, HTMLTagType type, int& value) {
    for (const Tag& tag : list) {
        if (tag.type == type) {
            value = tag.value;
            return true;
        }
    }
    return false;
}

namespace {

// The walk from the outermost element that gathers the parts of a combined
// span.  Two parts: the first part's element is noted, the walk stops at the
// second part's element, and the elements between them are moved in front
// of the first.  Three parts (face, size, colour): each part is noted where
// it stands, and the other elements after the face are moved in front of
// it.  The moved elements and every part but the last must be empty; false,
// with nothing moved, when they are not or a part is missing.
bool GatherParts(List& list, const FormattedText::HTMLTagType* parts, int count, List::iterator* found) {
    // list.end() marks a part that has not been met yet; the tests below rely on it.
    for (int i = 0; i < count; ++i) found[i] = list.end();
    std::vector<List::iterator> moved;
    for (auto it = list.begin(); it != list.end(); ++it) {
        int part = -1;
        for (int i = 0; i < count; ++i) {
            // Only the first element of a part's type counts. A second one further in is treated
            // like any other element between the parts.
            if (it->type == parts[i] && found[i] == list.end()) part = i;
        }
        if (count == 2) {
            // If the second part stands outside the first, the walk ends with found[1] unset and
            // the call fails. For face, bold, size it notes the face, collects the bold and stops
            // at the size.
            if (part == 1) {
                if (found[0] != list.end()) found[1] = it;
                break;
            }
            if (part == 0) {
                found[0] = it;
            } else if (found[0] != list.end()) {
                moved.push_back(it);
            }
        } else if (part >= 0) {
            found[part] = it;
        } else if (found[0] != list.end()) {
            moved.push_back(it);
        }
    }
    for (int i = 0; i < count; ++i) {
        if (found[i] == list.end()) return false;
    }
    for (int i = 0; i + 1 < count; ++i) {
        if (found[i]->content.GetLength() != 0) return false;
    }
    for (const auto& it : moved) {
        if (it->content.GetLength() != 0) return false;
    }
    // Splicing relinks the nodes without copying them, so the iterators in found stay valid for
    // the caller. Each element lands directly before the first part, which keeps their order:
    // face, bold, italic, size becomes bold, italic, face, size.
    for (const auto& it : moved) list.splice(found[0], list, it);
    return true;
}

}  // namespace

// Finds the element to close, then renders from the innermost element outwards until that one is
// done, so whatever is still open inside it is closed too. If the type is not open, the list stays
// as it was.
void FormattedText::HTMLCloseUntilTagClosed(HTMLTagList& list, HTMLTagType type) {
    List::iterator target = list.end();
    if (type == HTMLFaceSize || type == HTMLFaceColor || type == HTMLSizeColor) {
        const HTMLTagType first = type == HTMLSizeColor ? HTMLSize : HTMLFace;
        const HTMLTagType second = type == HTMLFaceSize ? HTMLSize : HTMLColor;
        const HTMLTagType parts[2] = {first, second};
        List::iterator found[2];
        if (!GatherParts(list, parts, 2, found)) return;
        // The merged span lives on in the first part's node, which becomes the target; the second
        // node is erased because its content has been taken over.
        if (!found[0]->TryToMergeWith(&*found[1])) return;
        list.erase(found[1]);
        target = found[0];
    } else if (type == HTMLFaceSizeColor) {
        const HTMLTagType parts[3] = {HTMLFace, HTMLSize, HTMLColor};
        List::iterator found[3];
        if (!GatherParts(list, parts, 3, found)) return;
        if (!found[0]->TryToMergeWith(&*found[1])) return;
        list.erase(found[1]);
        // This merge again needs an empty first part. It is empty because GatherParts also
        // required the size part, whose content was just taken over, to be empty.
        if (!found[0]->TryToMergeWith(&*found[2])) return;
        list.erase(found[2]);
        target = found[0];
    } else {
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->type == type) {
                target = it;
                break;
            }
        }
        if (target == list.end()) return;
    }

    if (HTMLIsSwapperTag(type)) {
        // Elements opened inside an empty span come to enclose it and stay
        // open, so the span closes without closing them.
        while (target->content.GetLength() == 0 && std::next(target) != list.end()) {
            const auto following = std::next(target);
            target->content = following->content;
            following->content = CString();
            // The element goes in front of the target, so the next turn sees the one after it.
            // With an empty size around bold "abc", the size takes "abc" and the list becomes
            // bold, size; the size then closes and bold stays open.
            list.splice(target, list, following);
        }
    }

    FormattedTextApplication* application = m_pApplication;
    std::unique_ptr<FormattedTextApplication> temporary;
    if (!application) {
        temporary = std::make_unique<FormattedTextApplication>();
        application = temporary.get();
    }
    for (;;) {
        // Before rendering, the innermost element is folded into its neighbour where the two
        // combine, which gives one span instead of two nested ones. The size test keeps the
        // outermost element out of these merges. The target may absorb its inner neighbour but is
        // never erased here.
        while (list.size() > 2 && std::prev(list.end()) != target) {
            const auto innermost = std::prev(list.end());
            if (!std::prev(innermost)->TryToMergeWith(&*innermost)) break;
            list.erase(innermost);
        }
        const auto innermost = std::prev(list.end());
        // Compared before the erase, because the target iterator is invalid once its node is gone.
        const bool done = innermost == target;
        CString rendered = innermost->GetString(application);
        list.erase(innermost);
        // With no enclosing element left the rendering is dropped, so a caller that wants the HTML
        // needs an outer element in the list around the one it closes.
        if (list.empty()) break;
        list.back().content += rendered;
        if (done) break;
    }
}
