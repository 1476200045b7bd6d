// The list readers fed any bytes as a text or CSV list, in either charset, with or without a
// template, in UTF-8 or Windows-1252: no crash, and every record they hand out is one a label can
// print: lines of at most 34 bytes, no control byte, non-ASCII bytes only with code page 437, no
// trailing blank.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "form/label_geometry.h"
#include "lists/list_records.h"

namespace {

// Stops the run when a record could not be printed as it is.
void CheckRecord(const LabelText& label, ListCharset charset) {
  for (const LabelLine& line : label.Line) {
    if (line.Length > 0 && line.Chars[line.Length - 1] == ' ') std::abort();
    int characters = 0;
    for (int i = 0; i < line.Length; ++i) {
      const unsigned char c = line.Chars[i];
      if (c < 0x20 || c == 0x7F) std::abort();
      if (c > 0x7F && charset == ListCharset::Ascii) std::abort();
      // A UTF-8 line counts its characters by their first bytes; other lines count bytes.
      if (charset != ListCharset::Utf8 || (c & 0xC0) != 0x80) ++characters;
    }
    if (characters > LabelLineWidth) std::abort();
    if (charset != ListCharset::Utf8 && line.Length > LabelLineWidth) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  ListOptions options;
  options.Path = "list";  // the name a fault gives its file
  options.Format = (data[0] & 1) != 0 ? ListFormat::Csv : ListFormat::Text;
  options.Charset = (data[0] & 2) != 0 ? ListCharset::Cp437 : ListCharset::Ascii;
  if ((data[0] & 128) != 0) options.Charset = ListCharset::Utf8;
  options.Header = (data[0] & 4) != 0;
  options.Cut = (data[0] & 8) != 0;
  if ((data[0] & 16) != 0) options.Encoding = "CP1252";
  if ((data[0] & 32) != 0) {
    options.Template[0] = "{1} {2}";
    options.Template[1] = "Ref. {3}";
  }
  if ((data[0] & 64) != 0) options.Delimiter = ';';
  int descriptor = memfd_create("list", MFD_CLOEXEC);
  if (descriptor < 0) return 0;
  if (write(descriptor, data + 1, size - 1) != static_cast<ssize_t>(size - 1) ||
      lseek(descriptor, 0, SEEK_SET) != 0) {
    close(descriptor);
    return 0;
  }
  RecordReader reader;
  ListFault fault;
  if (!StartRecords(reader, descriptor, options, fault)) std::abort();
  LabelText label;
  for (ListRead read; (read = ReadRecord(reader, label, fault)) != ListRead::End;) {
    if (read == ListRead::Stopped) break;
    if (read == ListRead::Item) CheckRecord(label, options.Charset);
    if (read == ListRead::Bad && (fault.Line < 1 || fault.Text.empty() || fault.File.empty()))
      std::abort();
  }
  StopRecords(reader);
  close(descriptor);
  return 0;
}
