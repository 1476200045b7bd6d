// Reading records whatever the list's format, and making each record's label: its fields as
// lines, or the template merged with them.

#include "lists/list_records.h"

#include <algorithm>

#include "form/label_geometry.h"
#include "lists/list_chars.h"

namespace {

// The lines of a label, as messages say it.
std::string LabelLines() { return std::to_string(MessageLineCount); }

// The lines of field, split at its line breaks, handed to take(piece, linesBefore) one by one.
template <typename Take>
bool ForEachPiece(std::string_view field, Take take) {
  for (int before = 0;; ++before) {
    const size_t end = field.find('\n');
    if (!take(field.substr(0, end), before)) return false;
    if (end == std::string_view::npos) return true;
    field.remove_prefix(end + 1);
  }
}

// Line breaks in record before field i: the lines a CSV row has run on by then.
long BreaksBefore(const ListRecord& record, size_t i) {
  const std::string_view before = std::string_view(record.Bytes).substr(0, record.Starts[i]);
  return static_cast<long>(std::count(before.begin(), before.end(), '\n'));
}

// The list line that piece number before of field i stands on.
long PieceLine(const RecordReader& reader, const ListRecord& record, size_t i, int before) {
  if (reader.Format == ListFormat::Text) return record.Line + static_cast<long>(i);
  return record.Line + BreaksBefore(record, i) + before;
}

// Label lines that record's fields give without a template, trailing blank ones left out.
size_t CountFieldLines(const ListRecord& record, size_t& lastFilledField) {
  size_t lines = 0;
  size_t filled = 0;
  lastFilledField = 0;
  for (size_t i = 0; i < record.Ends.size(); ++i) {
    ForEachPiece(RecordField(record, i), [&](std::string_view piece, int) {
      ++lines;
      if (!IsBlankText(piece)) {
        filled = lines;
        lastFilledField = i + 1;
      }
      return true;
    });
  }
  return filled;
}

// The error for a record whose fields give more than five label lines without a template.
std::string TooManyLinesText(const RecordReader& reader, size_t lines, size_t fields) {
  if (reader.Format == ListFormat::Text) return TooManyTextLines(lines);
  if (fields > MessageLineCount) {
    return "row of " + std::to_string(fields) + " fields; a label holds " + LabelLines() +
           " lines (a template picks fields: a form line such as '{1} {2}' or '{Name}')";
  }
  return "row of " + std::to_string(lines) + " lines (fields with line breaks); a label holds " +
         LabelLines();
}

// Converts piece, line n (0-based) of the label; false with the error named as field i's, at the
// list line where piece stands.
bool ConvertPiece(RecordReader& reader, const ListRecord& record, std::string_view piece, size_t n,
                  size_t i, int before, LabelText& label, ListFault& fault) {
  int characters = 0;
  const LineFit fit =
      ConvertLabelLine(piece, reader.Charset, reader.Cut, label.Line[n], characters, fault);
  if (fit == LineFit::Fits) return true;
  if (fit == LineFit::Cut) {
    ++reader.CutLines;
    return true;
  }
  if (fit == LineFit::TooLong) fault.Text = TooLongText(characters);
  if (reader.Format == ListFormat::Csv)
    fault.Text = "field " + std::to_string(i + 1) + ": " + fault.Text;
  fault.Line = PieceLine(reader, record, i, before);
  return false;
}

// The label of a record whose fields hold no line break: field i is label line i.
bool MakeLineLabel(RecordReader& reader, const ListRecord& record, LabelText& label,
                   ListFault& fault) {
  size_t lines = record.Ends.size();
  while (lines > 0 && IsBlankText(RecordField(record, lines - 1))) --lines;
  for (size_t i = 0; i < lines && i < MessageLineCount; ++i) {
    if (!ConvertPiece(reader, record, RecordField(record, i), i, i, 0, label, fault)) return false;
  }
  if (lines <= MessageLineCount) return true;
  SetFault(fault, reader.Format == ListFormat::Text ? record.Line + MessageLineCount : record.Line,
           TooManyLinesText(reader, lines, lines));
  return false;
}

// The label of record without a template: field after field, each line of a field a label line.
bool MakePlainLabel(RecordReader& reader, const ListRecord& record, LabelText& label,
                    ListFault& fault) {
  size_t lastFilledField = 0;
  const size_t lines = CountFieldLines(record, lastFilledField);
  size_t made = 0;
  for (size_t i = 0; i < record.Ends.size() && made < lines && made < MessageLineCount; ++i) {
    const bool converted =
        ForEachPiece(RecordField(record, i), [&](std::string_view piece, int before) {
          if (made >= MessageLineCount || made >= lines) return true;
          return ConvertPiece(reader, record, piece, made++, i, before, label, fault);
        });
    if (!converted) return false;
  }
  if (lines > MessageLineCount) {
    SetFault(fault,
             reader.Format == ListFormat::Text ? record.Line + MessageLineCount : record.Line,
             TooManyLinesText(reader, lines, lastFilledField));
    return false;
  }
  return true;
}

// The error of label line n (1-based) that did not fit: too long, or holding a character that
// cannot be printed (what wrong says).
std::string LabelLineError(int n, LineFit fit, int characters, const std::string& wrong) {
  const std::string which = "label line " + std::to_string(n) + ": ";
  if (fit != LineFit::TooLong) return which + wrong;
  return which + std::to_string(characters) + " characters; a label line holds " +
         std::to_string(LabelLineWidth) + " (--cut cuts it)";
}

// Template line n merged with record: the field itself when the line is one reference alone,
// else the line merged into merged.
std::string_view MergeLine(const ListTemplate& lines, int n, const ListRecord& record,
                           std::string& merged) {
  const std::vector<TemplatePart>& parts = lines.Lines[n];
  if (parts.size() == 1 && parts[0].Field >= 0)
    return RecordField(record, static_cast<size_t>(parts[0].Field));
  MergeTemplateLine(
      lines, n, [&](size_t i) { return RecordField(record, i); }, merged);
  return merged;
}

// The label of record merged into the template: blank lines dropped, the rest moved up.
bool MakeTemplateLabel(RecordReader& reader, const ListRecord& record, LabelText& label,
                       ListFault& fault) {
  const bool breaks = record.Breaks;
  int made = 0;
  int extra = 0;
  auto take = [&](std::string_view piece, int) {
    if (IsBlankText(piece)) return true;
    if (made == MessageLineCount) {
      ++extra;
      return true;
    }
    int characters = 0;
    const LineFit fit =
        ConvertLabelLine(piece, reader.Charset, reader.Cut, label.Line[made], characters, fault);
    if (fit == LineFit::TooLong || fit == LineFit::Bad) {
      fault.Text = LabelLineError(made + 1, fit, characters, fault.Text);
      return false;
    }
    if (fit == LineFit::Cut) ++reader.CutLines;
    ++made;
    return true;
  };
  for (int n = 0; n < MessageLineCount; ++n) {
    if (reader.Template.Lines[n].empty()) continue;
    const std::string_view merged = MergeLine(reader.Template, n, record, reader.Merged);
    if (!(breaks ? ForEachPiece(merged, take) : take(merged, 0))) {
      fault.Line = record.Line;
      return false;
    }
  }
  if (extra > 0) {
    SetFault(fault, record.Line,
             "the template makes " + std::to_string(made + extra) +
                 " label lines of this record; a label holds " + LabelLines());
    return false;
  }
  return true;
}

// Keeps the header row's fields as the names the template refers to; false with the fault of a
// name it does not find, or finds twice.
bool TakeHeader(RecordReader& reader, const ListRecord& record, ListFault& fault) {
  reader.HeaderLeft = false;
  reader.Header.clear();
  for (size_t i = 0; i < record.Ends.size(); ++i)
    reader.Header.emplace_back(RecordField(record, i));
  if (!reader.Template.Named) return true;
  fault.Line = record.Line;
  return ResolveTemplateNames(reader.Template, reader.Header, fault);
}

// ReadRecord past the usual CSV row, its fault yet without the file.
ListRead ReadRecordOnce(RecordReader& reader, LabelText& label, ListFault& fault) {
  fault.Status = ExitDataError;
  if (reader.Format == ListFormat::Text && !reader.Template.Active)
    return ReadTextLabel(reader, label, fault);
  for (;;) {
    const ListRead read = reader.Format == ListFormat::Csv
                              ? ReadCsvFields(reader, reader.Record, fault)
                              : ReadTextFields(reader, reader.Record, fault);
    if (read != ListRead::Item) return read;
    if (!reader.HeaderLeft) break;
    if (!TakeHeader(reader, reader.Record, fault)) return ListRead::Stopped;
  }
  return MakeLabel(reader, reader.Record, label, fault) ? ListRead::Item : ListRead::Bad;
}

}  // namespace

std::string TooManyTextLines(size_t lines) {
  return "record of " + std::to_string(lines) + " lines; a label holds " + LabelLines() +
         " (a template picks lines: a form line such as '{1} {2}')";
}

bool StartRecords(RecordReader& reader, int descriptor, const ListOptions& options,
                  ListFault& fault) {
  StartLines(reader.Lines, descriptor);
  reader.Format = options.Format;
  reader.Charset = options.Charset;
  reader.Path = options.Path;
  reader.Name = ListName(options.Path);
  reader.Delimiter = options.Delimiter;
  reader.Cut = options.Cut;
  reader.CutLines = 0;
  reader.HeaderLeft = options.Format == ListFormat::Csv && options.Header;
  if (reader.Format == ListFormat::Csv) StartCsv(reader);
  if (!options.Encoding.empty() && !IsUtf8Name(options.Encoding)) {
    if (!StartDecoder(reader.Decoder, options.Encoding)) {
      SetFault(fault, 0, "--encoding '" + options.Encoding + "': not an encoding iconv knows",
               ExitUsage);
      return false;
    }
    reader.Lines.Decoder = &reader.Decoder;
  }
  if (!ParseTemplate(options.Template, reader.Template, fault)) {
    if (reader.Template.Active || options.LinesGiven) return false;
    reader.Template = {};  // lines that are no template are not used, as without one
  }
  if (options.LinesGiven && !reader.Template.Active) {
    SetFault(fault, 0,
             "--line1..--line5 with --list make a template: one of the form's lines needs a "
             "field reference such as {1} or {Name}",
             ExitUsage);
    return false;
  }
  if (reader.Template.Named && !reader.HeaderLeft) {
    SetFault(fault, 0,
             "the template names fields ({Name}); that needs a CSV list with --header, else "
             "number them ({1})",
             ExitUsage);
    return false;
  }
  return true;
}

ListRead ReadRecord(RecordReader& reader, LabelText& label, ListFault& fault) {
  for (LabelLine& line : label.Line) ClearString(line);
  label.Utf8 = reader.Charset == ListCharset::Utf8;
  if (reader.Format == ListFormat::Csv && !reader.Template.Active && !reader.HeaderLeft &&
      TakeUsualRow(reader, label))
    return ListRead::Item;
  const ListRead read = ReadRecordOnce(reader, label, fault);
  if (read == ListRead::Bad || read == ListRead::Stopped) fault.File = reader.Name;
  return read;
}

bool MakeLabel(RecordReader& reader, const ListRecord& record, LabelText& label, ListFault& fault) {
  if (reader.Template.Active) return MakeTemplateLabel(reader, record, label, fault);
  // A field holds a line break exactly when its row ran on over lines.
  const bool breaks = reader.Format == ListFormat::Csv && record.Breaks;
  if (!breaks) return MakeLineLabel(reader, record, label, fault);
  return MakePlainLabel(reader, record, label, fault);
}

void StopRecords(RecordReader& reader) {
  if (reader.Format == ListFormat::Csv) csv_free(&reader.Csv);
  StopDecoder(reader.Decoder);
}
