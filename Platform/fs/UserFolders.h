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

// The system's own data folder of this account: $XDG_DATA_HOME/ozmar when
// $XDG_DATA_HOME is an absolute path, else ~/.local/share/ozmar.  Nothing is
// created; empty when the home folder is unknown and no absolute
// $XDG_DATA_HOME is set.
std::string UserDataFolder();

// The documents folder of the XDG user folders: XDG_DOCUMENTS_DIR of
// user-dirs.dirs in the configuration folder ($XDG_CONFIG_HOME when it is an
// absolute path, else ~/.config), whose value is "$HOME/..." or an absolute
// path in double quotes; else ~/Documents.  Nothing is created; empty when
// the home folder is unknown.
std::string UserDocumentsFolder();

// The folder of the account's application entries (.desktop files):
// $XDG_DATA_HOME/applications when that is an absolute path, else
// ~/.local/share/applications.  Nothing is created.
std::string UserApplicationsFolder();

// Whether the native path is the home folder of this process's user or of
// any account of the user database.  Compared as written (callers make it
// canonical first).
bool IsAccountHomeFolder(const std::string& nativePath);

}  // namespace platform
