// Finds, opens and keeps the modules of ours that carry cairo and libcups. A module is looked for
// first relative to the running executable (so that the build tree and any install prefix work
// without configuration), then in the module folder of the configured install. A module runs
// code as it loads, so a file is loaded only when no one but root and this user could have put
// it there, and only when it holds all that its headers promise.

#include "base/module_loader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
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

// What trying one module file came to.
enum class ModuleTry {
  Missing,  // no file there
  Refused,  // a file that others could have put or changed there: not loaded
  Broken,   // not a module of this program, or one that does not load
  Loaded,   // its table is in the load
};

// Whether a file or folder of uid and mode is one that only root or this user could have put
// there or changed: theirs, and writable by no one else, unless it is a folder with the sticky
// bit (such as /tmp), where others cannot replace an entry of ours.
bool OwnedAndGuarded(uid_t owner, mode_t mode) {
  if (owner != 0 && owner != geteuid()) return false;
  return (mode & (S_IWGRP | S_IWOTH)) == 0 || (S_ISDIR(mode) && (mode & S_ISVTX) != 0);
}

// Says in load why the file or folder at path with info may not be trusted; false when it may.
bool RefuseUnguarded(const char* shown, const char* path, const struct stat& info,
                     ModuleLoad& load) {
  if (OwnedAndGuarded(info.st_uid, info.st_mode)) return false;
  const bool file = !S_ISDIR(info.st_mode);
  const char* what = file ? "the file" : "its folder";
  if (info.st_uid != 0 && info.st_uid != geteuid()) {
    SayReason(load, "cannot load %s: %s %s belongs to user %u, not to root or to this user", shown,
              what, path, static_cast<unsigned>(info.st_uid));
  } else {
    SayReason(load, "cannot load %s: %s %s may be written by other users", shown, what, path);
  }
  return true;
}

// Whether every folder above the file at canonical (a path without links) may be trusted; the
// reason in load when one may not.
bool FoldersGuarded(const char* shown, const char* canonical, ModuleLoad& load) {
  char folder[PATH_MAX];
  std::snprintf(folder, sizeof folder, "%s", canonical);
  for (char* slash = std::strrchr(folder, '/'); slash != nullptr;
       slash = std::strrchr(folder, '/')) {
    if (slash == folder)
      slash[1] = '\0';
    else
      *slash = '\0';
    struct stat info {};
    if (lstat(folder, &info) != 0 || !S_ISDIR(info.st_mode)) {
      SayReason(load, "cannot load %s: its folder %s cannot be checked", shown, folder);
      return false;
    }
    if (RefuseUnguarded(shown, folder, info, load)) return false;
    if (slash == folder) break;
  }
  return true;
}

// The ELF class of this program's own objects.
constexpr unsigned char NativeElfClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;

// Whether the open file of size bytes holds all that its ELF headers say it holds: a shared
// object of this machine's class whose headers and loaded segments lie inside the file, so that
// loading it can never touch a page past its end (a bus error).
bool ElfWhole(int file, off_t size, const char* shown, ModuleLoad& load) {
  ElfW(Ehdr) header{};
  if (pread(file, &header, sizeof header, 0) != static_cast<ssize_t>(sizeof header) ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != NativeElfClass || header.e_type != ET_DYN) {
    SayReason(load, "cannot load %s: not a shared object of this machine", shown);
    return false;
  }
  const auto ends = [size](uint64_t offset, uint64_t count, uint64_t each) {
    return offset <= static_cast<uint64_t>(size) &&
           count * each <= static_cast<uint64_t>(size) - offset;
  };
  bool whole = header.e_phentsize == sizeof(ElfW(Phdr)) &&
               ends(header.e_phoff, header.e_phnum, header.e_phentsize) &&
               ends(header.e_shoff, header.e_shnum, header.e_shentsize);
  for (int i = 0; whole && i < header.e_phnum; ++i) {
    ElfW(Phdr) segment{};
    const off_t at = static_cast<off_t>(header.e_phoff + static_cast<uint64_t>(i) * sizeof segment);
    whole = pread(file, &segment, sizeof segment, at) == static_cast<ssize_t>(sizeof segment) &&
            (segment.p_type != PT_LOAD || ends(segment.p_offset, 1, segment.p_filesz));
  }
  if (!whole) {
    SayReason(load, "cannot load %s: the file is cut short (%lld bytes)", shown,
              static_cast<long long>(size));
  }
  return whole;
}

// Loads the open, checked module file and finds its table; null with the reason kept when it
// cannot. The file loaded is the one opened and checked, by its descriptor, whatever its name
// leads to meanwhile.
const void* LoadOpenedModule(int file, const char* shown, const char* symbol, uint32_t version,
                             ModuleLoad& load) {
  char opened[64];
  std::snprintf(opened, sizeof opened, "/proc/self/fd/%d", file);
  void* handle = dlopen(opened, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* error = dlerror();
    SayReason(load, "cannot load %s: %s", shown, error != nullptr ? error : "unknown error");
    return nullptr;
  }
  const auto* table = static_cast<const uint32_t*>(dlsym(handle, symbol));
  if (table == nullptr || *table != version) {
    SayReason(load, "%s is not a module of this Stikwell (%s)", shown,
              table == nullptr ? "no table" : "another version");
    dlclose(handle);
    return nullptr;
  }
  return table;
}

// Tries the module file at path: found, owned and guarded with every folder above it, whole,
// then loaded from the open file.
ModuleTry TryModuleFile(const char* path, const char* symbol, uint32_t version, ModuleLoad& load) {
  char canonical[PATH_MAX];
  if (realpath(path, canonical) == nullptr) {
    if (errno == ENOENT) return ModuleTry::Missing;
    SayReason(load, "cannot load %s: %s", path, std::strerror(errno));
    return ModuleTry::Broken;
  }
  int file = open(canonical, O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  struct stat opened {};
  if (file < 0 || fstat(file, &opened) != 0) {
    SayReason(load, "cannot load %s: %s", path, std::strerror(errno));
    if (file >= 0) close(file);
    return ModuleTry::Broken;
  }
  struct stat named {};
  ModuleTry result = ModuleTry::Broken;
  if (!S_ISREG(opened.st_mode)) {
    SayReason(load, "cannot load %s: not a regular file", path);
  } else if (RefuseUnguarded(path, canonical, opened, load) ||
             !FoldersGuarded(path, canonical, load)) {
    result = ModuleTry::Refused;
  } else if (lstat(canonical, &named) != 0 || named.st_dev != opened.st_dev ||
             named.st_ino != opened.st_ino) {
    SayReason(load, "cannot load %s: it was replaced while it was checked", path);
    result = ModuleTry::Refused;
  } else if (ElfWhole(file, opened.st_size, path, load)) {
    load.Table = LoadOpenedModule(file, path, symbol, version, load);
    if (load.Table != nullptr) result = ModuleTry::Loaded;
  }
  // A module loaded stays open with its file: the loader knows it by the descriptor's name,
  // which must not come to name another module.
  if (result != ModuleTry::Loaded) close(file);
  return result;
}

// Writes "stikwell: REFUSED; PATH is used" on standard error.
void SayRefusedAndUsed(const char* refused, const char* path) {
  char line[ModuleReasonSize + PATH_MAX + 32];
  int length = std::snprintf(line, sizeof line, "stikwell: %s; %s is used\n", refused, path);
  if (length <= 0) return;
  ssize_t ignored = write(STDERR_FILENO, line, std::strlen(line));
  (void)ignored;
}

// Looks for module name in its two folders and loads the first that exists. A file beside the
// program that is refused leaves only the install folder, and the refusal is said.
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
  ModuleLoad refused;
  for (const char* path : candidates) {
    if (path == nullptr) continue;
    ModuleTry tried = TryModuleFile(path, symbol, version, load);
    if (tried == ModuleTry::Missing) continue;
    if (tried == ModuleTry::Refused && refused.Reason[0] == '\0') {
      refused = load;
      continue;
    }
    if (tried == ModuleTry::Loaded && refused.Reason[0] != '\0')
      SayRefusedAndUsed(refused.Reason, path);
    return load;
  }
  if (refused.Reason[0] != '\0') return refused;
  SayReason(load, "the %s module is not installed (looked for %s and %s)", name,
            besideFits ? besideProgram : "(the program's folder is unknown)", installed);
  return load;
}

}  // namespace

bool ModuleFailed(const char* name) {
  for (int i = 0; i < Loaded.Count; ++i) {
    if (std::strcmp(Loaded.Modules[i].Name, name) == 0)
      return Loaded.Modules[i].Load.Table == nullptr;
  }
  return false;
}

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
