#include "overlay/platform/wayland/gnome_extension_setting.h"

#include <algorithm>

#include <gio/gio.h>

namespace orv {

namespace {

std::vector<std::string> strings(GSettings* settings, const char* key) {
  std::vector<std::string> out;
  gchar** values = g_settings_get_strv(settings, key);
  for (gchar** v = values; *v; ++v) out.emplace_back(*v);
  g_strfreev(values);
  return out;
}

void set_strings(GSettings* settings, const char* key, const std::vector<std::string>& values) {
  std::vector<const gchar*> list;
  for (const std::string& v : values) list.push_back(v.c_str());
  list.push_back(nullptr);
  g_settings_set_strv(settings, key, list.data());
}

bool has(const std::vector<std::string>& list, const std::string& s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

}  // namespace

ExtensionSetting turn_on_gnome_extensions(const std::vector<std::string>& uuids) {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  GSettingsSchema* schema =
      source ? g_settings_schema_source_lookup(source, "org.gnome.shell", TRUE) : nullptr;
  if (!schema) return ExtensionSetting::no_setting;
  const bool has_disabled = g_settings_schema_has_key(schema, "disabled-extensions");
  GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
  g_settings_schema_unref(schema);

  bool changed = false;
  std::vector<std::string> enabled = strings(settings, "enabled-extensions");
  for (const std::string& uuid : uuids)
    if (!has(enabled, uuid)) {
      enabled.push_back(uuid);
      changed = true;
    }
  if (changed) set_strings(settings, "enabled-extensions", enabled);
  // The shell's own way to turn an extension on takes it out of this list
  // too, which wins over the other.
  if (has_disabled) {
    std::vector<std::string> disabled = strings(settings, "disabled-extensions");
    const auto kept = std::remove_if(disabled.begin(), disabled.end(),
                                     [&](const std::string& s) { return has(uuids, s); });
    if (kept != disabled.end()) {
      disabled.erase(kept, disabled.end());
      set_strings(settings, "disabled-extensions", disabled);
      changed = true;
    }
  }
  g_settings_sync();
  g_object_unref(settings);
  return changed ? ExtensionSetting::turned_on : ExtensionSetting::was_on;
}

}  // namespace orv
