#pragma once
// The picture readers' pixel limit (platform::MaxPicturePixels) set to a
// value of the test's own for its lifetime: both registry stores are files
// in a private folder, and the user store holds the setting.  The reasons
// the readers give go to the debug monitor; ReasonsOn collects them.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/qvimage/PictureLimits.h"
#include "Platform/registry/Registry.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace testsupport {

class ScopedPictureLimit {
public:
    // `pixels` 0 leaves the setting out (the default limit holds).
    explicit ScopedPictureLimit(DWORD pixels) {
        if (pixels == 0) return;
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, platform::kPictureLimitKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr) != ERROR_SUCCESS)
            return;
        RegSetValueExA(key, platform::kPictureLimitValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&pixels),
                       sizeof pixels);
        RegCloseKey(key);
    }

private:
    TempFolder folder_;
    ScopedEnv machine_{"OZMAR_MACHINE_REGISTRY", (folder_ / "machine.reg").c_str()};
    ScopedEnv user_{"OZMAR_USER_REGISTRY", (folder_ / "user.reg").c_str()};
};

// The messages of one debug channel that a capture recorded.
inline std::vector<std::string> ReasonsOn(const platform::DebugMonitorCapture& capture, const std::string& channel) {
    std::vector<std::string> messages;
    for (const auto& [name, message] : capture.Entries())
        if (name == channel) messages.push_back(message);
    return messages;
}

// Whether one of the messages contains `text`; what they were when none does.
inline ::testing::AssertionResult AnyContains(const std::vector<std::string>& messages, const std::string& text) {
    if (std::any_of(messages.begin(), messages.end(),
                    [&](const std::string& message) { return message.find(text) != std::string::npos; }))
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "no message contains \"" << text << "\"; the messages:";
    for (const std::string& message : messages) failure << "\n  " << message;
    return failure;
}

}  // namespace testsupport
