#pragma once
// Turning the project's shell extension on for the user, in GNOME's own
// setting (org.gnome.shell enabled-extensions), through GSettings, so that it
// goes wherever the session keeps its settings (dconf, or a key file). A
// running shell loads an extension it already knows as soon as the setting
// names it; one installed after the shell started only at the next login.
// Kept apart from Qt: GIO's headers name a struct member `signals`, which Qt
// makes a keyword.

#include <string>
#include <vector>

namespace orv {

enum class ExtensionSetting {
  was_on,      // the setting named them all already, and disabled-extensions none
  turned_on,   // the setting names them now
  no_setting,  // no GNOME Shell settings on this machine
};

ExtensionSetting turn_on_gnome_extensions(const std::vector<std::string>& uuids);

}  // namespace orv
