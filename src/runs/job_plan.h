#pragma once
// A run cut into jobs: consecutive ranges of label rows, each at most the labels a job may hold
// and never less than one row, with the records (or the form's rows) each range prints and the
// title the spooler lists it by.

#include <string>
#include <vector>

// One job of a run: its rows and what they print, all 1-based and inclusive.
struct PlannedJob {
  long long FirstRow = 0;
  long long LastRow = 0;
  long long First = 0;  // the first record of a list (or the first row of the form) it prints
  long long Last = 0;   // the last one

  bool operator==(const PlannedJob&) const = default;
};

// What a run prints, for cutting it: its rows, labels across, and for a list its labels.
struct RunShape {
  bool List = false;          // a list's records, or the form's rows
  long long Rows = 0;         // label rows of the whole run
  int Columns = 1;            // labels in a row
  long long Records = 0;      // a list: records printed
  long long FirstRecord = 1;  // a list: the number of the first of them in the list
  int Copies = 1;             // a list: labels for each record
};

// The jobs of a run: each at most jobSize labels (whole rows, at least one); jobSize 0 is one job.
std::vector<PlannedJob> PlanJobs(const RunShape& shape, long long jobSize);

// The number that ends the titles' ranges: the last record of a list's run, or the form's rows.
long long PlanTotal(const RunShape& shape);

// The title of a job: "Stikwell labels, records A-B of T" for a list, "... rows A-B of T" for the
// form.
std::string JobTitle(bool list, const PlannedJob& job, long long total);

// How messages name a job's range: "records A-B" or "rows A-B".
std::string JobRangeText(bool list, const PlannedJob& job);
