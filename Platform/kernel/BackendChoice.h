#pragma once
// How the platform picks one backend of a kind (window system, audio): a
// table of named makers whose first entry is the default, each backend made
// at its first use and kept for the process (made on first use and never
// destroyed: windows and devices may outlive static destructors), the
// process's choice read once from an environment variable, and an
// installation that takes its place (tests install backends of their own).
// A library linked into a program may add makers to the table when the
// program starts (the tests' library, PlatformTesting, adds its fakes so);
// a program without such a library has only the platform's own backends,
// and a choice that names none of them gives the default.
#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One line of a table of backends.
template <class Backend>
struct BackendEntry {
    const char* name;
    std::unique_ptr<Backend> (*make)();
};

template <class Backend>
class BackendChoice {
public:
    using Entry = BackendEntry<Backend>;

    // `variable` names the environment variable of the process's choice.
    BackendChoice(const char* variable, std::vector<Entry> table) : variable_(variable), table_(std::move(table)) {}

    std::vector<Entry> Table() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return table_;
    }

    // Appends a maker to the table; a name the table has already (letter
    // case ignored) keeps its maker.  Made for a program's start, before
    // the choice is read.
    void Add(const Entry& entry) {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::string key = Lower(entry.name);
        for (const Entry& known : table_) {
            if (key == Lower(known.name)) return;
        }
        table_.push_back(entry);
    }

    // The backend of that name (letter case ignored); null for a name the
    // table does not have.
    Backend* Named(std::string_view name) {
        const std::string key = Lower(name);
        std::lock_guard<std::mutex> lock(mutex_);
        for (const Entry& entry : table_) {
            if (key != entry.name) continue;
            std::unique_ptr<Backend>& backend = started_[entry.name];
            if (!backend) backend = entry.make();
            return backend.get();
        }
        return nullptr;
    }

    // The table's first backend.
    Backend& Default() {
        const char* name = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            name = table_.front().name;
        }
        return *Named(name);
    }

    // The installed backend, else the process's choice (the default when the
    // variable is unset or names no backend).
    Backend& Current() {
        if (Backend* selected = selected_.load()) return *selected;
        std::call_once(chosenOnce_, [this] {
            const char* name = std::getenv(variable_);
            Backend* named = name != nullptr ? Named(name) : nullptr;
            chosen_ = named != nullptr ? named : &Default();
        });
        return *chosen_;
    }

    // Installs a backend (null: the process's choice again) and answers the
    // previous installation.
    Backend* Select(Backend* backend) { return selected_.exchange(backend); }

    // The backends made so far.
    std::vector<Backend*> Started() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<Backend*> backends;
        for (const auto& [name, backend] : started_) backends.push_back(backend.get());
        return backends;
    }

private:
    static std::string Lower(std::string_view text) {
        std::string lower(text);
        for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        return lower;
    }

    const char* variable_;
    std::vector<Entry> table_;
    mutable std::mutex mutex_;
    std::map<std::string, std::unique_ptr<Backend>> started_;
    std::atomic<Backend*> selected_{nullptr};
    std::once_flag chosenOnce_;
    Backend* chosen_ = nullptr;
};

}  // namespace platform
