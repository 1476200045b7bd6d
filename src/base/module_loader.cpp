// Finds, opens and keeps the modules of ours that carry cairo and libcups. A module is looked for
// first relative to the running executable (so that the build tree and any install prefix work
// without configuration), then in the module folder of the configured install.

#include "base/module_loader.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#ifndef STIKWELL_MODULE_RELATIVE_DIR
#error "STIKWELL_MODULE_RELATIVE_DIR: the module folder relative to the program's folder"
#endif
#ifndef STIKWELL_MODULE_INSTALL_DIR
#error "STIKWELL_MODULE_INSTALL_DIR: the module folder of the install"
#endif

namespace {

// Most modules the program has.
constexpr int ModuleSlots = 4;

// One module asked for: its name and what loading it gave.
struct LoadedModule {
  char Name[32] = {};
  ModuleLoad Load;
};

// The modules asked for so far, in the order asked.
struct ModuleTable {
  LoadedModule Modules[ModuleSlots];
  int Count = 0;
};

ModuleTable Loaded;

// Writes a reason into a fixed buffer, cut to fit: a path in a reason may be long, and a cut
// reason is still a reason.
__attribute__((format(printf, 2, 3))) void SayReason(ModuleLoad& load, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(load.Reason, sizeof load.Reason, format, arguments);
  va_end(arguments);
}

// The folder of the running executable, or an empty string when it cannot be read.
void FindProgramFolder(char* folder, size_t size) {
  folder[0] = '\0';
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return;
  path[length] = '\0';
  char* slash = std::strrchr(path, '/');
  if (slash == nullptr) return;
  *slash = '\0';
  std::snprintf(folder, size, "%s", path);
}

// Opens the module file at path and finds its table; null with the reason kept when it cannot.
const void* OpenModuleFile(const char* path, const char* symbol, uint32_t version,
                           ModuleLoad& load) {
  void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* error = dlerror();
    SayReason(load, "cannot load %s: %s", path, error != nullptr ? error : "unknown error");
    return nullptr;
  }
  const auto* table = static_cast<const uint32_t*>(dlsym(handle, symbol));
  if (table == nullptr || *table != version) {
    SayReason(load, "%s is not a module of this Stikwell (%s)", path,
              table == nullptr ? "no table" : "another version");
    dlclose(handle);
    return nullptr;
  }
  return table;
}

// Looks for module name in its two folders and loads the first that exists.
ModuleLoad FindAndLoad(const char* name, const char* symbol, uint32_t version) {
  ModuleLoad load;
  char folder[PATH_MAX];
  FindProgramFolder(folder, sizeof folder);
  // A path too long for the buffer is no path to look at.
  char besideProgram[PATH_MAX];
  int length = std::snprintf(besideProgram, sizeof besideProgram, "%s/%s/%s.so", folder,
                             STIKWELL_MODULE_RELATIVE_DIR, name);
  bool besideFits =
      folder[0] != '\0' && length > 0 && length < static_cast<int>(sizeof besideProgram);
  char installed[PATH_MAX];
  length =
      std::snprintf(installed, sizeof installed, "%s/%s.so", STIKWELL_MODULE_INSTALL_DIR, name);
  bool installedFits = length > 0 && length < static_cast<int>(sizeof installed);
  const char* candidates[] = {besideFits ? besideProgram : nullptr,
                              installedFits ? installed : nullptr};
  for (const char* path : candidates) {
    if (path == nullptr || access(path, F_OK) != 0) continue;
    load.Table = OpenModuleFile(path, symbol, version, load);
    return load;
  }
  SayReason(load, "the %s module is not installed (looked for %s and %s)", name,
            besideFits ? besideProgram : "(the program's folder is unknown)", installed);
  return load;
}

}  // namespace

ModuleLoad LoadModule(const char* name, const char* symbol, uint32_t version) {
  for (int i = 0; i < Loaded.Count; ++i) {
    if (std::strcmp(Loaded.Modules[i].Name, name) == 0) return Loaded.Modules[i].Load;
  }
  ModuleLoad load = FindAndLoad(name, symbol, version);
  if (Loaded.Count < ModuleSlots) {
    LoadedModule& kept = Loaded.Modules[Loaded.Count++];
    std::snprintf(kept.Name, sizeof kept.Name, "%s", name);
    kept.Load = load;
  }
  return load;
}
