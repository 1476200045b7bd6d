#pragma once
// Form files: a form kept as a small TOML document, read with toml++ and written back by this
// program in one fixed layout (the saves: form_store.h).

#include <string>

#include "form/label_form.h"
#include "outcome/outcome.h"

// Whether a form file was there to read.
enum class FormFileState { Read, Missing };

// The outcome of reading a form file: its state, and the failure (ExitDataError or ExitNoInput)
// that stopped it.
struct FormFileRead {
  FormFileState State = FormFileState::Read;
  Outcome Error;  // the failure, or none
};

// Reads the whole content of the regular file at path (at most 64 KiB) into text; a failure says
// why it cannot be read (ExitNoInput), "too large for a KIND" included, and missing tells a file
// that does not exist.
Outcome ReadWholeFile(const std::string& path, const char* kind, std::string& text, bool& missing);

// Reads the form file at path over form, whose other fields keep their values; a file that does
// not exist is Missing and leaves form alone. Errors name path, the line and the key.
FormFileRead ReadFormFile(const std::string& path, LabelFormRecord& form);

// Reads the whole regular file open at descriptor into text; empty, or why it cannot be read.
std::string ReadFormDescriptor(int descriptor, std::string& text);

// Checks text, the content of the form file at path, and puts its values over form, whose other
// fields keep their values; the error (65) names path, the line and the key.
Outcome ParseFormText(const std::string& path, const std::string& text, LabelFormRecord& form);

// Keeps the form file open at descriptor from being the printer of this run.
void KeepFormFileFromPrinting(int descriptor);

// The form file's text for form, in the one layout this program writes.
std::string FormatFormFile(const LabelFormRecord& form);
