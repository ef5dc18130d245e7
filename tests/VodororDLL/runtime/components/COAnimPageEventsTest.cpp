// The component object's events (IAnimMessageDispatcher and the receiver)
// and the page's drop target and source driven directly.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/com/ComObject.h"
#include "Platform/ole/DataObject.h"
#include "Platform/ole/DragDrop.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/Messages.h"
#include "Platform/ui/Window.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/components/COAnimPage.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/pages/PageDropObjects.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/widgets/base/CommonObjectBase.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "tests/VodororDLL/runtime/components/TestPageComponent.h"
#include "tests/VodororDLL/support/BarePage.h"
#include "tests/support/NoDataObject.h"

namespace {

using CallLog = std::vector<std::string>;
using testing_components::TestPageComponent;

// A widget that records the events it takes and answers them.
class Widget : public CommonObjectBase {
public:
    // Returning true marks the event as handled, which the sender sees as a nonzero result.
    bool HandleEvent(COEvent* event) override {
        messages.push_back(event->message);
        return true;
    }
    std::vector<UINT> messages;
};

// One component goes through the whole life of a dispatcher: requested by name, reached by name
// and by id, cut off from its receiver, and given back. The steps build on each other, as the list
// of received messages grows through the test.
TEST(COAnimPageEvents, ARequestedDispatcherReachesTheReceiverUntilItIsCleared) {
    testing_pages::BarePage page;
    auto* object = new COAnimPage(nullptr, &page, false);
    auto* component = new TestPageComponent;
    // The test holds a reference of its own, so the component outlives Close and the final Release
    // can show that it was the last one.
    component->AddRef();
    component->Link(object, nullptr);
    // Show is where the component requests its dispatcher, so the id is zero before it and the
    // name leads nowhere.
    component->Show("component", "ComponentEvents");
    ASSERT_NE(component->dispatcherId, 0);
    LONG id = 0;
    component->dispatcher->GetDispatcher("ComponentEvents", &id);
    EXPECT_EQ(id, component->dispatcherId);

    // A sent event arrives before the call returns: the component has it without any dispatching.
    CommonObjectEventManager::staticSendEvent(0, "ComponentEvents", 0x5001, nullptr, 0, 0);
    EXPECT_EQ(component->received, std::vector<UINT>{0x5001});

    // The component sends to a widget, the widget posts back.
    Widget widget;
    LONG result = 0;
    component->dispatcher->SendEventValue(widget.GetID(), 0x5002, 7, &result);
    EXPECT_NE(result, 0);
    EXPECT_EQ(widget.messages, std::vector<UINT>{0x5002});
    // A posted event waits in the queue, unlike the sent ones, so the component gets 0x5003 only
    // through staticDispatchEvents.
    widget.PostEvent(component->dispatcherId, 0x5003, 1);
    CommonObjectEventManager::staticDispatchEvents(1);
    EXPECT_EQ(component->received, (std::vector<UINT>{0x5001, 0x5003}));

    // Without a receiver the dispatcher still exists under its name, but an event sent there
    // returns 0 and the component's list stays at two entries. Only Unrequest afterwards gives the
    // name back.
    component->dispatcher->SetReceiver(nullptr);
    EXPECT_EQ(CommonObjectEventManager::staticSendEvent(0, "ComponentEvents", 0x5004, nullptr, 0, 0), 0)
        << "nobody handles it";
    EXPECT_EQ(component->received.size(), 2u);
    bool done = false;
    component->dispatcher->Unrequest("ComponentEvents", &done);
    EXPECT_TRUE(done);
    component->Close("component", "ComponentEvents");
    // Zero means that nothing else still holds the component, so Close has to undo the references
    // taken by Link and Show first.
    EXPECT_EQ(component->Release(), 0u);
}

// ---- Drag and drop --------------------------------------------------------------

// Data that offers an embedding (or nothing).
class EmbeddableData final : public platform::com::UncountedComObject<IDataObject> {
public:
    // The object is not reference counted, so the tests keep it as a member or a local, and it
    // must outlive the drag that uses it.
    explicit EmbeddableData(bool embeds) : embeds_(embeds) {}
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    // The one question this data answers. It looks at the format number alone, not at the medium
    // or aspect, and needs a format that is not null. Registering a name again returns the same
    // number, so both sides agree on it.
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        return embeds_ && format->cfFormat == RegisterClipboardFormatA("Embed Source") ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

private:
    bool embeds_;
};

// A button that records the drag calls it gets, with its name, the data and
// the key state it is handed.
class NamedDropButton : public OnButton {
public:
    // The button has no page, pictures or callbacks, so only the overridden drag calls do anything
    // of note. It keeps a reference to the log, which must outlive it.
    NamedDropButton(std::string name, CallLog& calls)
        : OnButton(nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false),
          name_(std::move(name)),
          calls_(calls) {}
    // The check answers copy and the drop answers move, whatever was allowed, so the effect that
    // comes back tells which of the two calls set it.
    int ExecCheckDragDropFunc(IDataObject*, DWORD keyState, POINTL, DWORD* effect) override {
        calls_.push_back(name_ + " check " + std::to_string(keyState));
        *effect = DROPEFFECT_COPY;
        return 0;
    }
    int ExecDoDragDropFunc(IDataObject* data, DWORD keyState, POINTL, DWORD* effect) override {
        calls_.push_back(name_ + " drop " + std::to_string(keyState));
        // Only the address is kept, without a reference, for the test to compare.
        droppedData = data;
        *effect = DROPEFFECT_MOVE;
        return 0;
    }
    void ExecLeaveDragDropFunc() override { calls_.push_back(name_ + " leave"); }
    IDataObject* droppedData = nullptr;

private:
    std::string name_;
    // Both buttons write into one log, which is what makes the order of calls between them
    // visible.
    CallLog& calls_;
};

// A drop target on a real page in its own window, with two buttons that are on no page. A test
// puts them under the mouse by hand, so no hit test or drawing is involved.
class DropTarget : public testing::Test {
protected:
    DropTarget() {
        ShowWindow(host_.GetHWnd(), SW_SHOW);
        target_ = new CPageDropTarget(&page_);
        // The target is counted, so the fixture takes a reference here and lets it go in the
        // destructor.
        target_->AddRef();
    }
    ~DropTarget() override {
        // The page outlives the buttons, so it must forget the one under the mouse before they are
        // deleted. The target goes before the page it was made for.
        page_.SetButtonUnderMouse(nullptr);
        target_->Release();
        a_.reset();
        b_.reset();
        ActiveObject::ClearFree();
    }

    // The order of the members matters: the window takes the rectangle, the page the window and
    // the buttons the log, so each stands after what it needs.
    RECT rect_{0, 0, 300, 200};
    AniWindow host_{nullptr, WS_POPUP, &rect_, nullptr, 0};
    Page page_{&host_, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    CPageDropTarget* target_;
    CallLog calls_;
    std::unique_ptr<NamedDropButton> a_ = std::make_unique<NamedDropButton>("A", calls_);
    std::unique_ptr<NamedDropButton> b_ = std::make_unique<NamedDropButton>("B", calls_);
    EmbeddableData embeds_{true};
    EmbeddableData plain_{false};
};

// Control asks for a copy and Shift for a move, and a key's wish is not swapped for another
// effect: Shift with only copy allowed gives none. Without keys a move is preferred and a copy is
// second. Data that does not embed gives none in any case shown.
TEST_F(DropTarget, TheEffectFollowsTheKeysTheAllowedEffectsAndWhetherTheDataEmbeds) {
    const struct {
        EmbeddableData* data;
        DWORD keys;
        DWORD allowed;
        DWORD effect;
    } cases[] = {
        {&embeds_, MK_CONTROL | MK_SHIFT, DROPEFFECT_COPY, DROPEFFECT_NONE},  // a link is never possible
        {&embeds_, MK_CONTROL, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_COPY},
        {&embeds_, MK_SHIFT, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_MOVE},
        {&embeds_, MK_SHIFT, DROPEFFECT_COPY, DROPEFFECT_NONE},
        {&embeds_, 0, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_MOVE},
        {&embeds_, 0, DROPEFFECT_COPY, DROPEFFECT_COPY},
        {&embeds_, 0, DROPEFFECT_LINK, DROPEFFECT_NONE},
        {&plain_, 0, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_NONE},
    };
    for (const auto& c : cases) {
        // The effect goes in as what the source allows and comes out as what was chosen, so it is
        // set anew for each case.
        DWORD effect = c.allowed;
        EXPECT_EQ(target_->DragEnter(c.data, c.keys, POINTL{1, 1}, &effect), S_OK);
        EXPECT_EQ(effect, c.effect) << "keys " << c.keys << " allowed " << c.allowed;
        target_->DragLeave();
    }
}

// The test follows one drag from A to B with a drop, then a second one that leaves the page.
TEST_F(DropTarget, ADragLeavesEachButtonOnceBeforeTheNextIsAskedAndDropsWithTheLastKeys) {
    DWORD effect = DROPEFFECT_COPY;
    target_->DragEnter(&embeds_, MK_LBUTTON, POINTL{1, 1}, &effect);
    page_.SetButtonUnderMouse(a_.get());
    target_->DragOver(MK_LBUTTON, POINTL{2, 2}, &effect);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
    target_->DragOver(MK_LBUTTON, POINTL{3, 3}, &effect);
    page_.SetButtonUnderMouse(b_.get());
    // MK_LBUTTON is 1 and MK_CONTROL is 8, hence the 9 in B's check. A was asked once for each
    // DragOver on it, but is left only once, before B is asked.
    target_->DragOver(MK_LBUTTON | MK_CONTROL, POINTL{4, 4}, &effect);
    EXPECT_EQ(calls_, (CallLog{"A check 1", "A check 1", "A leave", "B check 9"}));

    // The drop hands the last DragOver's keys with the mouse buttons of the
    // drop toggled, and the data of the drag's start.
    calls_.clear();
    // The keys are 9 from the last DragOver with the drop's mouse buttons, 1 and 2, toggled: 9 xor
    // 3 is 10, Control and the right button. The drop's Shift is ignored, and so is plain_, as B
    // gets embeds_ from DragEnter.
    target_->Drop(&plain_, MK_RBUTTON | MK_LBUTTON | MK_SHIFT, POINTL{4, 4}, &effect);
    EXPECT_EQ(calls_, CallLog{"B drop " + std::to_string(MK_CONTROL | MK_RBUTTON)});
    EXPECT_EQ(b_->droppedData, &embeds_);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_MOVE));

    // Leaving the page leaves the button under the mouse.
    calls_.clear();
    // B is still under the mouse, yet the log gets a single check, so DragEnter does not ask the
    // button and only DragOver does.
    target_->DragEnter(&embeds_, MK_LBUTTON, POINTL{1, 1}, &effect);
    target_->DragOver(MK_LBUTTON, POINTL{4, 4}, &effect);
    target_->DragLeave();
    EXPECT_EQ(calls_, (CallLog{"B check 1", "B leave"}));
}

// Escape is looked at first and cancels even when the button is already up. After that only the
// left button counts: with the right one alone held the data drops, and the drag goes on only
// while the left one is down.
TEST(DropSource, EscapeCancelsAReleasedButtonDrops) {
    testing_pages::BarePage page;
    auto* source = new CPageDropSource(&page);
    source->AddRef();
    EXPECT_EQ(source->QueryContinueDrag(TRUE, MK_LBUTTON), DRAGDROP_S_CANCEL);
    EXPECT_EQ(source->QueryContinueDrag(TRUE, 0), DRAGDROP_S_CANCEL);
    EXPECT_EQ(source->QueryContinueDrag(FALSE, 0), DRAGDROP_S_DROP);
    EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_RBUTTON), DRAGDROP_S_DROP);
    EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_LBUTTON), S_OK);
    EXPECT_EQ(source->GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
    source->Release();
}

TEST(OleQueryCreateFromData, AnEmbeddingCreatesAPictureIsStaticOtherDataNothing) {
    EmbeddableData embeds(true);
    testsupport::NoData nothing;
    // The data refuses to list its formats, so S_OK can come only from asking it for "Embed
    // Source" directly.
    EXPECT_EQ(OleQueryCreateFromData(&embeds), S_OK);
    EXPECT_EQ(OleQueryCreateFromData(&nothing), S_FALSE);
    EXPECT_EQ(OleQueryCreateFromData(nullptr), E_INVALIDARG);
}

}  // namespace
