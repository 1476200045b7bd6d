#pragma once
// Saving a form file atomically, in the one layout this program writes.

#include <string>

#include "form/label_form.h"
#include "outcome/outcome.h"

// Writes form to path atomically: a new file in the same folder, fsync, rename over the old one.
// The file's owner (as far as this user may) and mode are kept, and a symbolic link stays a link:
// its target is replaced. Fails (ExitCantCreate) with the system's reason.
Outcome SaveFormFile(const std::string& path, const LabelFormRecord& form);
