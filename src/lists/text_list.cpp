// Text lists: records of lines, separated by one or more blank lines; each line is one field, or
// without a template one label line, converted as it is read.

#include <bit>
#include <string>

#include "lists/list_chars.h"
#include "lists/list_records.h"

namespace {

// Bytes after a line's start that the usual line's test reads: five words.
constexpr size_t UsualLineWindow = 5 * sizeof(uint64_t);
static_assert(UsualLineWindow > LabelLineWidth);

// Reads the usual line of a text list straight into line, in one pass of words: a line of a
// UTF-8 list past its first line, ended by LF in the block, of one to LabelLineWidth printable
// ASCII characters not ending with a blank (so no blank line, which ends a record), that prints
// as it stands. False, with nothing read, for any other line, which the line reader and
// the conversion then take.
bool TakeUsualLine(LineReader& reader, LabelLine& line) {
  // The lowest flag is the first byte only where the first byte is the lowest.
  if constexpr (std::endian::native != std::endian::little) return false;
  if (reader.Decoder != nullptr || reader.Number == 0 ||
      reader.End - reader.Next < UsualLineWindow) {
    return false;
  }
  const char* const start = reader.Block.data() + reader.Next;
  for (size_t at = 0; at < UsualLineWindow; at += sizeof(uint64_t)) {
    const uint64_t flags = UnprintableBytes(LoadWord(start + at));
    if (flags == 0) continue;
    // The first byte that is not printable must be the line's LF.
    const size_t length = at + static_cast<size_t>(std::countr_zero(flags)) / 8;
    if (start[length] != '\n' || length == 0 || length > LabelLineWidth || start[length - 1] == ' ')
      return false;
    std::memcpy(line.Chars, start, LabelLineWidth);  // bytes past Length are not used
    line.Length = static_cast<uint8_t>(length);
    reader.Next += length + 1;
    ++reader.Number;
    return true;
  }
  return false;
}

}  // namespace

ListRead ReadTextFields(RecordReader& reader, ListRecord& record, ListFault& fault) {
  ClearRecord(record);
  bool bad = false;
  ListFault first;  // the fault of the record's first bad line
  for (;;) {
    const ListRead read = ReadListLine(reader, fault);
    if (read == ListRead::Stopped) return ListRead::Stopped;
    if (read == ListRead::End || (read == ListRead::Item && IsBlankText(reader.Line))) {
      if (bad) {
        fault = std::move(first);
        return ListRead::Bad;
      }
      if (!record.Ends.empty()) return ListRead::Item;
      if (read == ListRead::End) return ListRead::End;
      continue;
    }
    const long number = reader.Lines.Number;
    if (record.Ends.empty() && !bad) record.Line = number;
    if (bad) continue;  // the rest of a bad record is skipped, up to its end
    if (read == ListRead::Bad) {
      first = fault;
      bad = true;
    } else if (!AddRecordField(record, reader.Line)) {
      SetFault(first, number, "record longer than " + std::to_string(MaxRecordBytes) + " bytes");
      bad = true;
    }
  }
}

ListRead ReadTextLabel(RecordReader& reader, LabelText& label, ListFault& fault) {
  int lines = 0;
  bool bad = false;
  long first = 0;
  ListFault kept;  // the fault of the record's first bad line
  for (;;) {
    if (!bad && lines < MessageLineCount && TakeUsualLine(reader.Lines, label.Line[lines])) {
      if (++lines == 1) first = reader.Lines.Number;
      continue;
    }
    const ListRead read = ReadListLine(reader, fault);
    if (read == ListRead::Stopped) return ListRead::Stopped;
    if (read == ListRead::End || (read == ListRead::Item && IsBlankText(reader.Line))) {
      if (lines > MessageLineCount && !bad) {
        SetFault(kept, first + MessageLineCount, TooManyTextLines(lines));
        bad = true;
      }
      if (bad) fault = kept;
      if (lines > 0) return bad ? ListRead::Bad : ListRead::Item;
      if (read == ListRead::End) return ListRead::End;
      continue;
    }
    const long number = reader.Lines.Number;
    if (++lines == 1) first = number;
    if (bad || lines > MessageLineCount) continue;  // the rest of a bad record is skipped
    int characters = 0;
    const LineFit fit = read == ListRead::Item
                            ? ConvertLabelLine(reader.Line, reader.Charset, reader.Cut,
                                               label.Line[lines - 1], characters, fault)
                            : LineFit::Bad;
    if (fit == LineFit::Fits) continue;
    if (fit == LineFit::Cut) {
      ++reader.CutLines;
      continue;
    }
    if (fit == LineFit::TooLong) fault.Text = TooLongText(characters);
    SetFault(kept, number, fault.Text);
    bad = true;
  }
}
