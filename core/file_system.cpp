/*
 * Holds a borrowed pointer to the installed file system, which must outlive its use.
 */
#include "core/file_system.h"

namespace orv {
namespace {

FileSystem* g_file_system = nullptr;

}  // namespace

FileSystem& current_file_system() { return g_file_system ? *g_file_system : real_file_system(); }

void set_file_system(FileSystem* fs) { g_file_system = fs; }

}  // namespace orv
