#pragma once
// A page whose turn serves its transform matrices and deferred callbacks as
// a running page's turn does: CheckChanged on every registered matrix, then
// ResetChanged on every one, then the triggered bindings of its callback
// list.  Its member functions record each call with the thread it ran on.
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "VodororDLL/runtime/matrices/TransformMatrix.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "tests/VodororDLL/support/CallbackPage.h"

namespace testing_pages {

class CallbackTurnPage : public CallbackPage {
public:
    std::vector<std::string> calls;
    std::vector<std::thread::id> threads;
    std::vector<std::unique_ptr<TransformMatrix>> matrices;

    // The bindings go while what they call is still there.
    ~CallbackTurnPage() override { callbacks.Clear(); }

    // Registers a matrix, which the page then owns.
    TransformMatrix* AddTransformMatrix(TransformMatrix* matrix) {
        matrices.emplace_back(matrix);
        return matrix;
    }
    // Appends a binding, which the page then owns.
    template <class Serializer>
    Serializer* Bind(Serializer* serializer) {
        callbacks.Add(serializer);
        return serializer;
    }

    void Turn() {
        for (auto& matrix : matrices) matrix->CheckChanged();
        for (auto& matrix : matrices) matrix->ResetChanged();
        DeliverCallbacks(callbacks);
    }

    // The recorded calls so far, and forgets them.
    std::vector<std::string> TakeCalls() {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }

    void OnPos(ActiveObject*, int x, int y) { Record("pos " + std::to_string(x) + " " + std::to_string(y)); }
    void OnDone(void* data) { Record(std::string("done ") + static_cast<const char*>(data)); }
    void OnCancelled(void* data) { Record(std::string("cancelled ") + static_cast<const char*>(data)); }
    void OnMatrix(TransformMatrix* matrix, void* data) {
        Record(std::string("matrix ") + matrix->GetName() + " " + static_cast<const char*>(data));
    }
    void OnDragMatrix(TransformMatrix* matrix, void* data) {
        Record(std::string("drag ") + matrix->GetName() + " " + static_cast<const char*>(data));
    }

private:
    void Record(const std::string& call) {
        calls.push_back(call);
        threads.push_back(std::this_thread::get_id());
    }
};

}  // namespace testing_pages
