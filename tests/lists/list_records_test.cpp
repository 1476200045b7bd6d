// The record readers of text and CSV lists, fed small files: what each record becomes, and each
// kind of bad record with the line it is reported on.

#include "lists/list_records.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/scratch_folder.h"

namespace {

// One row of a reader table: the list's bytes and what reading them gives, one entry per
// record: "line1|line2|..." for a good record (empty trailing lines left out), "LINE: TEXT" for
// a bad one.
struct ReadCase {
  const char* Name;
  std::string Bytes;
  std::vector<std::string> Records;
};

// A good record as the table writes it; the bytes are shown as they are (code page 437).
std::string ShowRecord(const LabelText& label) {
  int last = MessageLineCount;
  while (last > 0 && label.Line[last - 1].Length == 0) --last;
  std::string text;
  for (int n = 0; n < last; ++n) {
    if (n > 0) text += '|';
    text.append(reinterpret_cast<const char*>(label.Line[n].Chars), label.Line[n].Length);
  }
  return text;
}

// Reads every record of bytes as options say.
std::vector<std::string> ReadAll(const std::string& bytes, const ListOptions& options) {
  const ScratchFolder scratch;
  const std::string path = scratch.Path + "/list";
  std::ofstream(path, std::ios::binary) << bytes;
  int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(descriptor, 0);
  RecordReader reader;
  ListFault fault;
  if (!StartRecords(reader, descriptor, options, fault)) return {"refused: " + fault.Text};
  std::vector<std::string> records;
  LabelText label;
  for (ListRead read; (read = ReadRecord(reader, label, fault)) != ListRead::End;) {
    if (read == ListRead::Stopped) {
      records.push_back((fault.Status == ExitNoInput ? "failed: " : "refused: ") + fault.Text);
      break;
    }
    records.push_back(read == ListRead::Item ? ShowRecord(label)
                                             : std::to_string(fault.Line) + ": " + fault.Text);
  }
  StopRecords(reader);
  close(descriptor);
  return records;
}

// Runs a table under options, naming the failing row.
void CheckTable(const std::vector<ReadCase>& table, const ListOptions& options) {
  for (const ReadCase& row : table) EXPECT_EQ(ReadAll(row.Bytes, options), row.Records) << row.Name;
}

// Runs a table again with each list in the middle of a longer one, a record before it and one
// after, so that its lines are read where the block holds more after them (the readers' usual
// lines and rows); the reported lines move down by the lines before. Left out: a list that
// starts with a byte-order mark (in the middle that is a character), and one whose quotes leave
// a row open, which would take in the record after it.
void CheckTableInTheMiddle(const std::vector<ReadCase>& table, const ListOptions& options) {
  const bool csv = options.Format == ListFormat::Csv;
  const std::string end = csv ? "\n" : "\n\n";  // of a record, a blank line in a text list
  const std::string before = "Leading record" + end;
  const std::string trailer = end + "Trailing record of the list" + (csv ? "," : "\n") +
                              "with lines enough after the rest\n";
  const int trailers = 4;  // bytes enough after the list for the longest usual row
  std::string after;
  for (int i = 0; i < trailers; ++i) after += trailer;
  for (const ReadCase& row : table) {
    if (row.Bytes.starts_with("\xEF\xBB\xBF")) continue;
    std::vector<std::string> records = {"Leading record"};
    bool open = false;
    for (const std::string& record : row.Records) {
      const size_t colon = record.find(": ");
      const bool error = colon != std::string::npos &&
                         record.find_first_not_of("0123456789") == colon && colon > 0;
      open |= error && (record.find("not closed") != std::string::npos);
      const long lines = std::stol(error ? record : "0") + (csv ? 1 : 2);
      records.push_back(error ? std::to_string(lines) + record.substr(colon) : record);
    }
    if (open) continue;
    records.insert(records.end(), trailers,
                   "Trailing record of the list|with lines enough after the rest");
    EXPECT_EQ(ReadAll(before + row.Bytes + after, options), records) << row.Name;
  }
}

ListOptions Options(ListFormat format, ListCharset charset = ListCharset::Ascii,
                    bool header = false) {
  ListOptions options;
  options.Format = format;
  options.Charset = charset;
  options.Header = header;
  return options;
}

const std::string Long34(34, 'x');
const std::string Long35(35, 'x');

TEST(TextListTest, RecordsAreSeparatedByBlankLines) {
  const std::vector<ReadCase> table = {
      {"two records", "A\nB\n\nC\n", {"A|B", "C"}},
      {"blank lines of spaces and tabs, leading and trailing",
       "\n  \nA\n \t \n\n\nB\n\n",
       {"A", "B"}},
      {"no final line end", "A\n\nB", {"A", "B"}},
      {"CR LF", "A\r\nB\r\n\r\nC\r\n", {"A|B", "C"}},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "A\n",
       {"A"}},
      {"five lines", "1\n2\n3\n4\n5\n", {"1|2|3|4|5"}},
      {"34 characters", "A\n" + Long34 + "\nB\n", {"A|" + Long34 + "|B"}},
      {"34 characters, and trailing blanks dropped", Long34 + "    \n", {Long34}},
      {"leading blanks kept", "   X\n", {"   X"}},
      {"quotes and commas are text", "\"a\",b\n", {"\"a\",b"}},
      {"empty file", "", {}},
      {"only blank lines", "\n \n\n", {}},
  };
  CheckTable(table, Options(ListFormat::Text));
  CheckTableInTheMiddle(table, Options(ListFormat::Text));
}

TEST(TextListTest, EachBadRecordIsReportedAtItsLineAndReadingGoesOn) {
  const std::vector<ReadCase> table = {
      {"six lines",
       "1\n2\n3\n4\n5\n6\n7\n\nB\n",
       {"6: record of 7 lines; a label holds 5 "
        "(a template picks lines: a form line such as '{1} {2}')",
        "B"}},
      {"35 characters",
       "A\n" + Long35 + "\n\nB\n",
       {"2: line of 35 characters; a label line holds 34", "B"}},
      {"tab", "A\tB\n", {"1: control character 09h"}},
      {"lone CR", "A\rB\n", {"1: control character 0Dh"}},
      {"NUL", std::string("A\0B\n", 4), {"1: control character 00h"}},
      {"DEL", "A\x7F\n", {"1: control character 7Fh"}},
      {"C1 control", "A\xC2\x85\n", {"1: control character 85h"}},
      {"non-ASCII that code page 437 has",
       "\n\nZ\xC3\xBCrich\n",
       {"3: character U+00FC (\xC3\xBC) is not printable ASCII; --charset cp437 prints it"}},
      {"non-ASCII that code page 437 lacks",
       "\xE2\x82\xAC\n",
       {"1: character U+20AC (\xE2\x82\xAC) is not printable ASCII"}},
      {"Latin-1, not UTF-8",
       "Z\xFCrich\n",
       {"1: bytes that are not UTF-8 (the list must be UTF-8 or ASCII, or its --encoding "
        "given)"}},
      {"byte-order mark after the start",
       "A\n\n\xEF\xBB\xBF"
       "B\n",
       {"A", "3: character U+FEFF (\xEF\xBB\xBF) is not printable ASCII"}},
      {"only the first fault of a record", "A\tB\nC\tD\n\nB\n", {"1: control character 09h", "B"}},
  };
  CheckTable(table, Options(ListFormat::Text));
  CheckTableInTheMiddle(table, Options(ListFormat::Text));
}

// Lines that run across the reader's 64 KiB blocks, and lines at and beyond the 65536 bytes a
// line may have, with the lines after them numbered as they are in the file.
TEST(TextListTest, LinesAcrossBlocksAndOverlongLines) {
  std::string many;
  std::vector<std::string> records;
  for (int i = 0; i < 20000; ++i) {
    const std::string name = "Customer " + std::to_string(i);
    const std::string street = std::string(static_cast<size_t>(i % 23), ' ') + "Street";
    many += name + "\r\n" + street + "\n\n";
    records.push_back(name + "|" + street);
  }
  const std::string full(MaxLineBytes, 'x');
  const std::string filler = "A\n\n" + std::string(60000, '-') + "\n\n";
  CheckTable(
      {
          {"20000 records across blocks", many, records},
          {"65536 bytes is a line, though too long for a label",
           full + "\n\nB\n",
           {"1: line of 65536 characters; a label line holds 34", "B"}},
          {"65537 bytes", full + "x\n\nB\n", {"1: line longer than 65536 bytes", "B"}},
          {"65536 bytes and CR LF", full + "\r\n\nB\n", {"1: line longer than 65536 bytes", "B"}},
          {"long line that starts late in a block",
           filler + full + full + "\n\nB\n",
           {"A", "3: line of 60000 characters; a label line holds 34",
            "5: line longer than 65536 bytes", "B"}},
          {"long last line without a line end",
           "A\n\n" + full + full + full,
           {"A", "3: line longer than 65536 bytes"}},
      },
      Options(ListFormat::Text));
  CheckTable({{"CSV row of 65537 bytes",
               "A\n" + full + "x\nB\n",
               {"A", "2: line longer than 65536 bytes", "B"}}},
             Options(ListFormat::Csv));
}

TEST(TextListTest, Cp437PrintsWhatTheCodePageHasAndRefusesTheRest) {
  CheckTable(
      {
          {"u umlaut, e acute, pound, box corner",
           "\xC3\xBC\xC3\xA9\xC2\xA3\xE2\x94\x8C\n",
           {"\x81\x82\x9C\xDA"}},
          {"34 characters of two bytes each",
           [] {
             std::string text;
             for (int i = 0; i < 34; ++i) text += "\xC3\xA9";
             return text + "\n";
           }(),
           {std::string(34, '\x82')}},
          {"euro",
           "\xE2\x82\xAC\n",
           {"1: character U+20AC (\xE2\x82\xAC) is not in code page 437"}},
          {"smiley, the glyph of 01h",
           "\xE2\x98\xBA\n",
           {"1: character U+263A (\xE2\x98\xBA) is a control code in code page 437"}},
          {"house, the glyph of 7Fh",
           "\xE2\x8C\x82\n",
           {"1: character U+2302 (\xE2\x8C\x82) is a control code in code page 437"}},
          {"overlong slash",
           "\xC0\xAF\n",
           {"1: bytes that are not UTF-8 (the list must be UTF-8 or ASCII, or its --encoding "
            "given)"}},
          {"surrogate",
           "\xED\xA0\x80\n",
           {"1: bytes that are not UTF-8 (the list must be UTF-8 or ASCII, or its --encoding "
            "given)"}},
          {"cut sequence",
           "\xC3\n",
           {"1: bytes that are not UTF-8 (the list must be UTF-8 or ASCII, or its --encoding "
            "given)"}},
          {"control codes stay refused", "A\tB\n", {"1: control character 09h"}},
      },
      Options(ListFormat::Text, ListCharset::Cp437));
}

// A list for a zpl or pdf port: characters as they are, up to four bytes each, 34 to a line.
TEST(TextListTest, Utf8KeepsEveryCharacterThatTakesAPlaceOfItsOwn) {
  const auto repeat = [](const std::string& text, int count) {
    std::string repeated;
    for (int i = 0; i < count; ++i) repeated += text;
    return repeated;
  };
  const std::string clef = "\xF0\x9D\x84\x9E";  // U+1D11E, four bytes
  const auto Placeless = [](const std::string& code) {
    return "character " + code +
           " takes no place of its own (a combining mark or zero-width character)";
  };
  const std::vector<ReadCase> table = {
      {"beyond code page 437",
       "\xC5\x81\xC5\xA0\xE2\x82\xAC\xCE\xA9\xE6\x97\xA5\n",
       {"\xC5\x81\xC5\xA0\xE2\x82\xAC\xCE\xA9\xE6\x97\xA5"}},
      {"34 characters of four bytes", repeat(clef, 34) + "\n", {repeat(clef, 34)}},
      {"35 characters of two bytes",
       repeat("\xC5\x82", 35) + "\n",
       {"1: line of 35 characters; a label line holds 34"}},
      {"combining acute",
       "e\xCC\x81\n",
       {"1: character U+0301 takes no place of its own (a combining mark or zero-width "
        "character)"}},
      // From the Unicode data: every default ignorable character and every noncharacter.
      {"tag character", "a\xF3\xA0\x80\x81\n", {"1: " + Placeless("U+E0001")}},
      {"last tag character", "a\xF3\xA0\x81\xBF\n", {"1: " + Placeless("U+E007F")}},
      {"Mongolian vowel separator", "a\xE1\xA0\x8E\n", {"1: " + Placeless("U+180E")}},
      {"Hangul filler", "a\xE3\x85\xA4\n", {"1: " + Placeless("U+3164")}},
      {"halfwidth Hangul filler", "a\xEF\xBE\xA0\n", {"1: " + Placeless("U+FFA0")}},
      {"Hangul choseong filler", "a\xE1\x85\x9F\n", {"1: " + Placeless("U+115F")}},
      {"soft hyphen", "a\xC2\xAD\n", {"1: " + Placeless("U+00AD")}},
      {"noncharacter U+FFFE",
       "a\xEF\xBF\xBE\n",
       {"1: character U+FFFE is a noncharacter, which no text may hold"}},
      {"noncharacter U+FDD0",
       "a\xEF\xB7\x90\n",
       {"1: character U+FDD0 is a noncharacter, which no text may hold"}},
      {"noncharacter U+10FFFF",
       "a\xF4\x8F\xBF\xBF\n",
       {"1: character U+10FFFF is a noncharacter, which no text may hold"}},
      {"variation selector supplement",
       "\xEA\xB0\x80\xF3\xA0\x84\x80x\n",
       {"1: " + Placeless("U+E0100")}},
      {"a Hangul syllable and the replacement character print",
       "\xEA\xB0\x80\xEF\xBF\xBD\n",
       {"\xEA\xB0\x80\xEF\xBF\xBD"}},
      {"right-to-left override",
       "a\xE2\x80\xAE\n",
       {"1: character U+202E is a bidirectional or line control"}},
      {"C1 control", "a\xC2\x9B\n", {"1: control character 9Bh"}},
      {"not UTF-8",
       "\xC5\n",
       {"1: bytes that are not UTF-8 (the list must be UTF-8 or ASCII, or its --encoding "
        "given)"}},
  };
  CheckTable(table, Options(ListFormat::Text, ListCharset::Utf8));
  CheckTableInTheMiddle(table, Options(ListFormat::Text, ListCharset::Utf8));

  ListOptions cut = Options(ListFormat::Csv, ListCharset::Utf8);
  cut.Cut = true;
  CheckTable({{"cut after 34 characters, whole ones",
               repeat(clef, 33) + " " + clef + clef + ",x\n",
               {repeat(clef, 33) + "|x"}}},
             cut);
}

TEST(CsvListTest, RowsAreRecordsAndFieldsAreLines) {
  const std::vector<ReadCase> table = {
      {"two rows", "A,B,C\nD\n", {"A|B|C", "D"}},
      {"quoted commas and quotes", "\"Smith, J\",\"say \"\"hi\"\"\"\n", {"Smith, J|say \"hi\""}},
      {"blanks are data, trailing ones dropped", " A , B \n", {" A| B"}},
      {"empty field in the middle", "A,,C\n", {"A||C"}},
      {"CR LF and no final line end", "A,B\r\nC\r\nD", {"A|B", "C", "D"}},
      {"byte-order mark", "\xEF\xBB\xBF\"A\",B\n", {"A|B"}},
      {"empty rows and rows of empty fields skipped", "\n,,\n  ,\nA\n\r\n", {"A"}},
      {"trailing empty fields beyond five", "1,2,3,4,5,,,\n", {"1|2|3|4|5"}},
      {"34 characters", Long34 + "\n", {Long34}},
      {"header row printed without --header", "Name,Street\nA,B\n", {"Name|Street", "A|B"}},
      {"five fields of 34 characters",
       "A\n" + Long34 + "," + Long34 + "," + Long34 + "," + Long34 + "," + Long34 + "\nB\n",
       {"A", Long34 + "|" + Long34 + "|" + Long34 + "|" + Long34 + "|" + Long34, "B"}},
      // Rows of simple quoted fields, which the reader splits without the parser.
      {"quoted and unquoted fields", "\"A\",B,\"C, D\"\n", {"A|B|C, D"}},
      {"five quoted fields of 34 characters",
       "\"" + Long34 + "\",\"" + Long34 + "\",\"" + Long34 + "\",\"" + Long34 + "\",\"" + Long34 +
           "\"\n",
       {Long34 + "|" + Long34 + "|" + Long34 + "|" + Long34 + "|" + Long34}},
      {"an empty quoted field", "\"\",B\n", {"|B"}},
      {"quoted blanks, dropped at the end", "A,\"  \"\n", {"A"}},
      {"a quoted trailing blank, dropped", "\"A \",B\n", {"A|B"}},
      {"a quoted delimiter alone", "A,\",\"\n", {"A|,"}},
      {"a quoted field after an empty one", ",\"B\"\n", {"|B"}},
      {"a quoted field with a doubled quote, to the parser", "\"A\"\"B\",C\n", {"A\"B|C"}},
  };
  CheckTable(table, Options(ListFormat::Csv));
  CheckTableInTheMiddle(table, Options(ListFormat::Csv));
}

TEST(CsvListTest, EachBadRowIsReportedAtItsLine) {
  const std::vector<ReadCase> table = {
      {"six fields",
       "A\n1,2,3,4,5,6\nB\n",
       {"A",
        "2: row of 6 fields; a label holds 5 lines "
        "(a template picks fields: a form line such as '{1} {2}' or '{Name}')",
        "B"}},
      {"35 characters",
       "A," + Long35 + "\n",
       {"1: field 2: line of 35 characters; a label line holds 34"}},
      {"quoted field never closed",
       "X\n\"A\nB\n",
       {"X", "2: a quoted field not closed before the end of the list"}},
      {"quote in an unquoted field",
       "A\"B\n",
       {"1: a quote inside a field that is not quoted, or text after a closing quote"}},
      {"text after a closing quote",
       "\"A\"B,C\nD\n",
       {"1: a quote inside a field that is not quoted, or text after a closing quote", "D"}},
      {"a blank after a closing quote",
       "\"A\" ,B\nC\n",
       {"1: a quote inside a field that is not quoted, or text after a closing quote", "C"}},
      {"a quote inside an unquoted field after a quoted one",
       "\"A\",B\"C\nD\n",
       {"1: a quote inside a field that is not quoted, or text after a closing quote", "D"}},
      {"CR inside a quoted field", "\"A\rB\"\n", {"1: field 1: control character 0Dh"}},
      {"CR inside an unquoted field", "A,B\rC\n", {"1: field 2: control character 0Dh"}},
      {"tab", "A,\tB\n", {"1: field 2: control character 09h"}},
      {"non-ASCII",
       "\xC3\xA9\n",
       {"1: field 1: character U+00E9 (\xC3\xA9) is not printable ASCII; --charset cp437 "
        "prints it"}},
  };
  CheckTable(table, Options(ListFormat::Csv));
  CheckTableInTheMiddle(table, Options(ListFormat::Csv));
}

TEST(CsvListTest, TheDelimiterIsGivenOrChosenByTheFirstLine) {
  CheckTable(
      {
          {"more semicolons than commas", "\n\na;b,c;d\n\"x;y\";z\n", {"a|b,c|d", "x;y|z"}},
          {"semicolons in quotes do not count", "\"a;b;c\",d\ne;f\n", {"a;b;c|d", "e;f"}},
          {"as many of each", "a;b,c\n", {"a;b|c"}},
          {"a tab is data with commas", "a,b\tc\n", {"1: field 2: control character 09h"}},
      },
      Options(ListFormat::Csv));
  ListOptions tabs = Options(ListFormat::Csv);
  tabs.Delimiter = '\t';
  CheckTable({{"tabs given", "a;b\tc,d\t\"e\tf\"\n", {"1: field 3: control character 09h"}},
              {"tabs given, quoted", "a;b\tc,d\t\"e,f\"\n", {"a;b|c,d|e,f"}}},
             tabs);
}

TEST(CsvListTest, QuotedFieldsRunOverLineBreaks) {
  CheckTable(
      {
          {"a field of two lines", "A,\"Unit 9\r\nPark Rd\",C\nD\n", {"A|Unit 9|Park Rd|C", "D"}},
          {"an error in the second line of a row is told at the row's line",
           "X\n\"A\nB\",\tC\n",
           {"X", "3: field 2: control character 09h"}},
          {"a row that never ends is cut at 65536 bytes",
           "\"A\n" + std::string(30000, 'x') + "\n" + std::string(30000, 'x') + "\n" +
               std::string(30000, 'x') + "\nB\n",
           {"1: row longer than 65536 bytes (a quoted field not closed?)", "B"}},
      },
      Options(ListFormat::Csv));
}

TEST(CsvListTest, HeaderSkipsTheFirstRowUnchecked) {
  CheckTable(
      {
          {"header", "Name,Street\nA,B\n", {"A|B"}},
          {"long non-ASCII header with many fields",
           "\n\xC3\x91"
           "ame of the person the label is addressed to,2,3,4,5,6,7\nA\n",
           {"A"}},
          {"header only", "Name\n", {}},
          {"header that does not parse is reported",
           "N\"ame\nA\n",
           {"1: a quote inside a field that is not quoted, or text after a closing quote", "A"}},
      },
      Options(ListFormat::Csv, ListCharset::Ascii, true));
  CheckTable({{"cp437 in CSV", "\xC3\xBC,\"\xC3\xA9\"\n", {"\x81|\x82"}}},
             Options(ListFormat::Csv, ListCharset::Cp437));
}

}  // namespace
