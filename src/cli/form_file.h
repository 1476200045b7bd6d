#pragma once
// Form files: a form kept as a small TOML document, read with toml++ and written back by this
// program in one fixed layout, atomically.

#include <optional>
#include <string>

#include "app/label_form.h"
#include "cli/cli_errors.h"

// Whether a form file was there to read.
enum class FormFileState { Read, Missing };

// The outcome of reading a form file: its state, or the error (status 65 or 66) that stopped it.
struct FormFileRead {
  FormFileState State = FormFileState::Read;
  CliError Error;
};

// The whole content of the regular file at path (at most 64 KiB), or why it cannot be read (the
// errno text). A missing file sets missing.
std::optional<std::string> ReadWholeFile(const std::string& path, std::string& reason,
                                         bool& missing);

// Reads the form file at path over form, whose other fields keep their values; a file that does
// not exist is Missing and leaves form alone. Errors name path, the line and the key.
FormFileRead ReadFormFile(const std::string& path, LabelFormRecord& form);

// The form file's text for form, in the one layout this program writes.
std::string FormatFormFile(const LabelFormRecord& form);

// Writes form to path atomically: a new file in the same folder, fsync, rename over the old one.
// The file's owner (as far as this user may) and mode are kept, and a symbolic link stays a link:
// its target is replaced. Returns empty, or why the save failed.
std::string SaveFormFile(const std::string& path, const LabelFormRecord& form);
