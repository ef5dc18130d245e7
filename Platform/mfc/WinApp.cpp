#include "Platform/mfc/WinApp.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace {

struct Applications {
    std::mutex mutex;
    std::vector<CWinApp*> alive;  // in the order made
    std::atomic<CWinApp*> current{nullptr};
};

Applications& Apps() {
    static auto* apps = new Applications;  // outlives static destructors
    return *apps;
}

}  // namespace

CWinApp::CWinApp() {
    Applications& apps = Apps();
    std::lock_guard<std::mutex> lock(apps.mutex);
    apps.alive.push_back(this);
    apps.current = this;
}

CWinApp::~CWinApp() {
    Applications& apps = Apps();
    std::lock_guard<std::mutex> lock(apps.mutex);
    apps.alive.erase(std::remove(apps.alive.begin(), apps.alive.end(), this), apps.alive.end());
    apps.current = apps.alive.empty() ? nullptr : apps.alive.back();
}

BOOL CWinApp::PreTranslateMessage(MSG*) { return FALSE; }

CWinApp* AfxGetApp() { return Apps().current.load(); }
