#pragma once
// Stand-ins for the page and active-object members that the callback
// serializers and conditions call, for the engine's tests: each page's
// serializers live in a CallBackSerializerList the test binds to the page;
// node callbacks and kill callbacks are recorded so that a test can fire them.
#include <functional>
#include <map>
#include <string>

#include "Platform/mfc/String.h"
#include "VodororDLL/runtime/ActiveObject.h"

class CallBackSerializerList;
class Page;

namespace doubles {

// Binds the page's serializer list for the binding's lifetime.
class ScopedPageCallbacks {
public:
    ScopedPageCallbacks(Page& page, CallBackSerializerList& list);
    ~ScopedPageCallbacks();
    ScopedPageCallbacks(const ScopedPageCallbacks&) = delete;
    ScopedPageCallbacks& operator=(const ScopedPageCallbacks&) = delete;

private:
    Page* page_;
};

// Calls the page's node callback of that name, as a callback node does;
// false when none is set.  Any thread.
bool ReachNode(Page& page, const std::string& name, short number);
// Whether the page has a node callback of that name.
bool HasNodeCallback(Page& page, const std::string& name);

// Calls the object's kill callbacks, the latest first, as a dying object
// does; then forgets them.
void KillActiveObject(ActiveObject& object, bool inMap = false, std::map<CString, ActiveObject*>::iterator entry = {});
// How many kill callbacks the object holds.
int KillCallbackCount(ActiveObject& object);

// The hit test of an object (ActiveObject::IsObjectAt_always): whether
// (x, y) is on the object, by rectangle or by pixels.  Without one, nothing
// is on the object.
using HitTest = std::function<bool(int x, int y, bool byPixels)>;
void SetHitTest(ActiveObject& object, HitTest test);
// Forgets the page's and the object's records.
void ForgetSeams(Page* page, ActiveObject* object);

}  // namespace doubles
