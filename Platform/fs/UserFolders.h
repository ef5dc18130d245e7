#pragma once
// The account's own folders, as native paths without a trailing '/'.
#include <string>

namespace platform {

// $HOME when it is an absolute path, else the account's home folder from the
// user database; empty when neither is known.
std::string UserHomeFolder();

// $XDG_STATE_HOME when it is an absolute path (relative values are not
// valid), else ~/.local/state.  Nothing is created.
std::string UserStateFolder();

}  // namespace platform
