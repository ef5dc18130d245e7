#pragma once
// The object widget: a widget over one active object of the page, found by
// name, made from a picture or given.  Position, size, clipping and z-order
// are the object's; the page's kill callback empties the widget when the
// object dies.
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/widgets/base/CommonObject.h"

class Picture;

class CommonObjectObject : public CommonObject {
public:
    // No z-order: the answer of GetZOrder and AddZOrder without an item.
    static constexpr int kNoZOrder = -32768;

    explicit CommonObjectObject(CommonObjectEventManager* manager);
    // The page's object of that name (made when the page has none).
    CommonObjectObject(CommonObjectEventManager* manager, WyString name);
    // A new object on the page's screen showing the picture at (0, 0).
    CommonObjectObject(CommonObjectEventManager* manager, int zOrder, Picture* picture);
    CommonObjectObject(CommonObjectEventManager* manager, ActiveObject* object);
    // Removes the object (see KillObject).
    ~CommonObjectObject() override;

    void ExportObject() override;
    bool IsObjectType(int type) override;
    // The top-left corner of the picture shown next: the next position less
    // the picture's hot spot; (0, 0) without an object.
    tagPOINT32 GetPos() override;
    using CommonObject::SetPos;
    // Places the picture's top-left corner at (x, y); an object on a moving
    // path is placed so that its next drawn position is (x, y).
    void SetPos(int x, int y) override;
    int GetWidth() override;
    int GetHeight() override;
    void SetTransformMatrix(TransformMatrix* matrix) override;
    // A clip by the widget's own object is ignored.
    void SetClipRect(ActiveObject* clip) override;
    void SetClipRect(CRect2* clip) override;
    int AddZOrder(int delta) override;
    void SetZOrder(int zOrder) override;
    int GetZOrder() override;
    bool RequestPosChangedEvents() override;
    bool RequestKilledEvents(ActiveObject* object) override;
    using CommonObject::RequestKilledEvents;
    void Redraw() override;
    // A named object still the page's under that name is removed by the
    // page; any other is killed directly; a named one without page stays.
    void KillObject() override;

    // Appended operations.
    virtual void SetPicture(const char* pictureName);
    virtual bool HasName(const char* name);
    virtual WyString GetName();
    virtual void SetMirrorMode(bool mirrored);
    virtual ActiveObject* GetActiveObject();
    virtual int SetName(const char* name);

protected:
    virtual void InitObject(ActiveObject* object);

    // The kill callback registered on the objects: the widget's id as datum.
    static void staticObjectKilled(void* context, ActiveObject* dying, bool inMap, ActiveObject::PageIterator entry);
    void* IdContext();

private:
    // The picture the object shows: its current one, else the one its
    // sequence shows at the engine clock's time; null for none.
    Picture* ShownPicture();
    void ClearCallbacks();

    WyString m_Name;
    ActiveObject* m_pActiveObject = nullptr;
    // Whether the object's position callback is this widget's.
    bool m_bPosEvents = false;
};
