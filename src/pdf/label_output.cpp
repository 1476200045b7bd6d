// The three outputs of a label document. A file is never written in place: the document goes to
// a temporary file in the same folder (so that the rename stays on one file system), which is
// flushed to the disk and renamed over the path only when the whole document is there.

#include "pdf/label_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/files.h"

namespace {

// Keeps the first failure: what failed, on which path, and the errno.
bool FailOutput(LabelOutput& output, const std::string& what, int error) {
  if (output.Error == 0) {
    output.Error = error != 0 ? error : EIO;
    output.Reason = what + ": " + std::strerror(output.Error);
  }
  return false;
}

// Makes the temporary file beside the final path.
bool OpenTemporaryFile(LabelOutput& output) {
  if (!ResolveReplacedFile(output.Target.Path, output.File)) {
    const int error = errno;
    if (const char* why = RefusedLinkReason(output.File, error)) {
      output.Error = error;
      output.Reason = std::string("cannot write ") + output.Target.Path + ": the link " +
                      output.File.Link + " " + why;
      return false;
    }
    return FailOutput(output, std::string("cannot write ") + output.Target.Path, error);
  }
  output.Descriptor = OpenReplacedFile(output.File);
  if (output.Descriptor < 0) {
    return FailOutput(output, std::string("cannot write ") + output.File.FinalPath, errno);
  }
  return true;
}

}  // namespace

bool OpenLabelOutput(const LabelDocumentTarget& target, LabelOutput& output) {
  output.Target = target;
  if (target.Path != nullptr) return OpenTemporaryFile(output);
  if (target.Descriptor >= 0) {
    output.Descriptor = target.Descriptor;
    return true;
  }
  if (target.Writer != nullptr) return true;
  return FailOutput(output, "the document has nowhere to go", EINVAL);
}

bool WriteLabelOutput(LabelOutput& output, const unsigned char* bytes, size_t count) {
  if (output.Error != 0) return false;
  if (output.Target.Path == nullptr && output.Target.Descriptor < 0) {
    if (output.Target.Writer(output.Target.WriterContext, bytes, count)) return true;
    return FailOutput(output, "the printer stopped taking the document", errno);
  }
  if (WriteAll(output.Descriptor, bytes, count)) return true;
  if (output.Target.Path != nullptr)
    return FailOutput(output, std::string("cannot write ") + output.File.FinalPath, errno);
  return FailOutput(output, "cannot write the document", errno);
}

bool FinishLabelOutput(LabelOutput& output) {
  if (output.Error != 0 || output.Target.Path == nullptr) return output.Error == 0;
  int fd = output.Descriptor;
  output.Descriptor = -1;
  if (FinishReplacedFile(output.File, fd)) return true;
  return FailOutput(output, std::string("cannot write ") + output.File.FinalPath, errno);
}

void DropLabelOutput(LabelOutput& output) {
  if (output.Target.Path == nullptr) return;
  if (output.Descriptor >= 0) close(output.Descriptor);
  output.Descriptor = -1;
  DropReplacedFile(output.File);
}
