#pragma once
// What the page asks of every declaration that can become a keyboard field
// of its focus chain (entry fields and scroll lists): its enter sequence, the
// name of the text it shows, and the widget it makes.
#include "Platform/mfc/String.h"
#include "Sources/DObject.h"

class DynaSeq;
class Page;
class TextEdit;

class DynaEditBase : public DObject {
public:
    ~DynaEditBase() override = default;

    virtual bool IsFormatted() = 0;
    // The sequence run when Enter is pressed in the field (null for none).
    virtual DynaSeq* GetEnterSeq() = 0;
    // The text name rendered for the page ("" for none).
    virtual CString GetTextName(Page* page) = 0;
    // A new widget on the page, or null when it cannot be made.
    virtual TextEdit* Activate(Page* page) = 0;
    // Non-zero when the declaration has exactly that name.
    virtual int IsNamed(const char* name) const = 0;

protected:
    DynaEditBase() = default;
};
