#pragma once
// --print and --test: the form's own printer checks and printing, without a screen.

#include "cli/command_line.h"
#include "form/label_form.h"
#include "lists/label_list.h"
#include "outcome/outcome.h"
#include "runs/job_run.h"

// Checks the printer and prints the labels (RunMode::Print) or the test label (RunMode::Test)
// of form, exactly as the form does; returns the exit status. A failed printer operation ends the
// program with its DOS number and the report on standard error.
int PrintWithoutScreen(RunMode mode, const LabelFormRecord& form);

// The form's lines as they print without a list: a line holding a field reference ({Name}, {1})
// would print the reference itself on every label, so it is refused (64) with the way out; a
// line whose braces are doubled ({{, }}) prints them single, as a template does.
Outcome ReadLinesWithoutList(LabelFormRecord& form);

// list with form's message lines as its template.
ListOptions WithFormTemplate(const ListOptions& list, const LabelFormRecord& form);

// Checks the whole list, then the printer, and prints one label per record with form's columns,
// start and port, through the same printing as the form; returns the exit status. A bad or
// unreadable list is reported and nothing is printed.
int PrintListWithoutScreen(const ListOptions& list, const LabelFormRecord& form);

// Checks the printer and prints form's rows in jobs as request asks; returns the exit status: 0
// when every job completed, 75 listing those that did not.
int PrintInJobsWithoutScreen(const LabelFormRecord& form, JobRunRequest& request);

// Checks the whole list, then the printer, and prints the list in jobs as request asks; returns
// the exit status.
int PrintListInJobsWithoutScreen(const ListOptions& list, const LabelFormRecord& form,
                                 JobRunRequest& request);
