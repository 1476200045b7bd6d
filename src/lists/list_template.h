#pragma once
// The form's message lines as a template: {Name} is the field under that header, {N} field or
// line N of the record, {{ and }} are braces. Each record is merged into the five lines.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "form/label_geometry.h"
#include "lists/list_fault.h"

// One piece of a template line: text as it stands, or a field reference.
struct TemplatePart {
  std::string Text;  // the text, or the header name of a named reference
  int Field = -1;    // the field (0-based) the reference stands for; -1 for text or unresolved
  bool Named = false;
};

// The five lines, active when at least one of them holds a reference.
struct ListTemplate {
  std::array<std::vector<TemplatePart>, MessageLineCount> Lines;
  bool Active = false;
  bool Named = false;  // some reference is by header name
};

// Reads the five lines into the template; false with the first thing wrong in fault (a brace
// that is neither a reference nor doubled, an empty or zero reference; ExitUsage). Active tells
// whether some line holds a reference even then.
bool ParseTemplate(const std::string (&lines)[MessageLineCount], ListTemplate& result,
                   ListFault& fault);

// Gives each named reference the number of its field in header: the name matched exactly, else
// ignoring case, blanks around header names not counted. False with the text of the first name
// that is not there (ExitUsage), or that two fields of the header match alike (ExitDataError), in
// fault.
bool ResolveTemplateNames(ListTemplate& result, const std::vector<std::string>& header,
                          ListFault& fault);

// Line n (0-based) of the template with field(i) put in for each reference to field i.
template <typename FieldOf>
void MergeTemplateLine(const ListTemplate& result, int n, FieldOf field, std::string& merged) {
  merged.clear();
  for (const TemplatePart& part : result.Lines[n]) {
    if (part.Field >= 0) {
      merged += field(static_cast<size_t>(part.Field));
    } else if (!part.Named) {
      merged += part.Text;
    }
  }
}
