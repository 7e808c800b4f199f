#pragma once
// The per-user folders: the one that stands for the user's application-data,
// WIN.INI and registry locations, the one for logs, and the one for the
// sockets of a running session. The registry and the Windows directory live
// here, so it sits below the runtime's path layer.
//
// They belong to the running user, and nobody else decides where they are or
// what they are: the home folder comes from the password database when HOME
// is unset (a service without a user, `env -i`), never /tmp or the current
// folder; a runtime folder is taken only when it is the user's own and 0700;
// and they are made and checked without following a link another user could
// have put on the way (followLink's rule, lockedfile.h).

#include <sys/types.h>

#include <string>

namespace win {

// Whether `path` is absolute and a folder of the running user's own (or one
// the user may make there) reached without another user's hand on the way:
// each folder on it is the user's or root's and nobody else may rename its
// names (it is not writable by others, or it is sticky), and each link on it
// is the user's or root's. A folder of another user's, a link of another
// user's, or a shared folder anybody may change is not the user's own, so
// root under `sudo -E` (HOME and the XDG folders still another user's)
// writes nothing there.
bool ownFolder(const std::string& path);

// $HOME when it is the user's own folder, else the running user's home in
// the password database; "/dev/null" when neither names one, so that nothing
// is made anywhere.
std::string homeFolder();

// A per-user base folder: $variable (XDG_CONFIG_HOME, XDG_STATE_HOME,
// XDG_DATA_HOME) when it is the user's own folder (a relative path is not),
// else homeFolder() followed by `underHome` ("/.config"). Makes nothing.
std::string xdgFolder(const char* variable, const char* underHome);

// $LM_HOME, else xdgFolder("XDG_CONFIG_HOME", "/.config")/lingmark. Made on
// first use.
std::string userFolder();

// The per-user folder for logs that would otherwise sit beside a program
// (often read-only): $LM_HOME, else xdgFolder("XDG_STATE_HOME",
// "/.local/state")/lingmark. Made on first use.
std::string logFolder();

// The folder of this user's sockets: $LM_HOME/dde when LM_HOME is set
// (tests), else $XDG_RUNTIME_DIR/lingmark when that runtime folder is the
// user's own (ownFolder) with mode 0700 (one inherited from another user, through `su`
// without `-` or `sudo -E`, is not), else userFolder()/dde. Made 0700 on
// first use; a name under /dev/null, where nothing can be made, when no
// folder of the user's own can be had.
std::string runtimeFolder();

// Makes the folder `path` and those above it that are missing (mode `mode`,
// less the umask), following a link on the way only as followLink does and
// making nothing through one: 0 or the errno of the failure (ELOOP for a link
// not followed, ENOTDIR for a name that is no folder).
int makeFolder(const std::string& path, mode_t mode = 0777);

// makeFolder, but a link at the folder's own name is refused (ENOTDIR or
// ELOOP) whoever made it; then the folder is checked to be the running
// user's own and made 0700 through its own descriptor (never a chmod by
// name, which follows a link): 0, EPERM for a folder of another user's, or
// the errno of the failure.
int makePrivateFolder(const std::string& path);

}  // namespace win
