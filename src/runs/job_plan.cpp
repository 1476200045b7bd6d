// Cutting a run into jobs at row ends, and the names of the jobs.

#include "runs/job_plan.h"

#include <algorithm>

namespace {

// The record of label number label (0-based, in reading order) of a list's run.
long long RecordOfLabel(const RunShape& shape, long long label) {
  return shape.FirstRecord + label / shape.Copies;
}

// What the rows first to last print: records of a list, or the rows themselves.
void NameRows(const RunShape& shape, PlannedJob& job) {
  if (!shape.List) {
    job.First = job.FirstRow;
    job.Last = job.LastRow;
    return;
  }
  const long long labels = shape.Records * shape.Copies;
  const long long firstLabel = (job.FirstRow - 1) * shape.Columns;
  const long long lastLabel = std::min(job.LastRow * shape.Columns, labels) - 1;
  job.First = RecordOfLabel(shape, firstLabel);
  job.Last = RecordOfLabel(shape, lastLabel);
}

}  // namespace

std::vector<PlannedJob> PlanJobs(const RunShape& shape, long long jobSize) {
  std::vector<PlannedJob> jobs;
  const long long columns = std::max(shape.Columns, 1);
  const long long rowsPerJob =
      jobSize <= 0 ? shape.Rows : std::max<long long>(jobSize / columns, 1);
  for (long long first = 1; first <= shape.Rows; first += rowsPerJob) {
    PlannedJob job;
    job.FirstRow = first;
    job.LastRow = std::min(first + rowsPerJob - 1, shape.Rows);
    NameRows(shape, job);
    jobs.push_back(job);
  }
  return jobs;
}

long long PlanTotal(const RunShape& shape) {
  return shape.List ? shape.FirstRecord + shape.Records - 1 : shape.Rows;
}

std::string JobRangeText(bool list, const PlannedJob& job) {
  return std::string(list ? "records " : "rows ") + std::to_string(job.First) + "-" +
         std::to_string(job.Last);
}

std::string JobTitle(bool list, const PlannedJob& job, long long total) {
  return "Stikwell labels, " + JobRangeText(list, job) + " of " + std::to_string(total);
}
