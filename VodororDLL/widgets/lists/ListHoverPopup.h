#pragma once
// The hover pop-up of the standard lists: the full text of a shortened line
// under the mouse, drawn over everything on the top page, on a rectangle in
// the line's background colour framed by one in its border colour.  There
// is never more than one in the process: showing one deletes the one
// before.  The pop-up's widgets belong to the top page's event manager, so
// the pop-up is forgotten (not deleted) when that page goes away; a hook on
// the page's top collection sees the page end (0x4001).
#include "Platform/win32/WinTypes.h"
#include "VodororDLL/widgets/hooks/COHook.h"

class CommonObjectText;
class CommonObjectTiledObject;
class Page;

class ListHoverPopup {
public:
    static constexpr short kTextZOrder = 32766;
    static constexpr short kBackgroundZOrder = 32765;
    static constexpr short kBorderZOrder = 32764;

    // Deletes the pop-up that shows, if any.
    static void Remove();
    // Deletes the pop-up that shows, then shows text on the top page:
    // written with the page text declaration of that name at (x, textY),
    // over a rectangle (text width + 2) x height at (x - 1, y) in the
    // background colour and one (text width + 6) x (height + 4) at
    // (x - 3, y - 2) in the border colour.  Colour words are 0xAARRGGBB.
    // Nothing without a top page with widgets.
    static void Show(Page* top, const char* declaration, const char* text, int x, int y, int textY, int height,
                     LONG background, LONG border);

    // The pop-up's widgets; null when none shows.
    static CommonObjectText* GetText();
    static CommonObjectTiledObject* GetBackground();
    static CommonObjectTiledObject* GetBorder();
};

// Attached to a page's top collection while a pop-up may show on the page:
// when the page ends (0x4001), or the collection goes without it, a pop-up
// on that page is forgotten, since the page's event manager deletes its
// widgets.  The event is left to the hooks behind.
class COListHoverPopupHook : public COHook {
public:
    static constexpr unsigned kPageEnds = 0x4001;

    explicit COListHoverPopupHook(Page* page) : m_pPage(page) {}
    ~COListHoverPopupHook() override;

    bool HandleEvent(CommonObjectBase* object, COEvent* event) override;
    Page* GetPage() const { return m_pPage; }

private:
    Page* m_pPage;
};
