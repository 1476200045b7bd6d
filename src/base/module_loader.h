#pragma once
// Modules of ours that carry a heavy optional library (cairo, libcups): shared objects opened with
// dlopen on first use, so that a run that never needs the library never pays for loading it. Each
// module exports one table of functions under one symbol; the table starts with its version.

#include <cstdint>

// Longest reason a failed load gives.
inline constexpr int ModuleReasonSize = 512;

// What loading a module gave: its table, or null and why not.
struct ModuleLoad {
  const void* Table = nullptr;         // the module's table, null when it could not be had
  char Reason[ModuleReasonSize] = {};  // for the user when Table is null
};

// The table that module name ("pdf", "cups") exports under symbol, checked to start with version.
// The module is looked for beside the executable first (the module folder at the same place
// relative to the program as in the install, which the build tree mirrors), then in the folder it
// is installed to. Loaded once; later calls give the same table (or the same reason).
ModuleLoad LoadModule(const char* name, const char* symbol, uint32_t version);

// Whether module name was asked for and could not be loaded.
bool ModuleFailed(const char* name);
