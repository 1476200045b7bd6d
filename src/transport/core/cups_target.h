#pragma once
// Printer ports whose target is a CUPS queue or a network printer, through the CUPS library: the
// BIOS status byte from the printer's IPP attributes, and one job per print action,
// raw unless the language makes a document of its own.

#include <cstdint>

#include "transport/core/cups_job_report.h"

// True when a port's value names a CUPS or IPP target: "cups:QUEUE", "cups:" (the default
// destination), "ipp://HOST[:PORT]/..." or "ipps://...".
bool IsCupsTargetName(const char* value);

// The status byte of the target named name, asked afresh: 08h when it cannot be asked, B0h out of
// paper, 10h stopped or not accepting jobs, 90h ready. Answers within a few seconds.
uint8_t ReadCupsStatus(const char* name);

// Creates a job called jobName on the target and starts its document, of the MIME type format
// (application/pdf, which the queue's driver rasterises) or raw when format is null; 0 or the DOS
// number of the failure (152 when the server cannot be reached, 160 otherwise).
int OpenCupsJob(const char* name, const char* jobName, const char* format);

// Sends count bytes of the document; 0 or 160.
int WriteCupsJob(const unsigned char* bytes, int count);

// Ends the document and waits for the server to take the job; 0 or 160.
int CloseCupsJob();

// Why the last status query, open, write or close failed: the server's words or what became of
// the connection; empty when it gave none.
const char* CupsFailureReason();

// What the last status query found wrong with the target's setup ("no such queue", "no default
// destination", the CUPS module that cannot be loaded), or null when the printer could be asked
// or failed for another reason.
const char* CupsSetupProblem();

// The number the server gave the job opened last, once it is created; 0 before.
int CupsJobId();

// Asks the server of the target named name for the state of its job jobId into report; 0, or
// the DOS number of the failure (152 when the server cannot be reached, 160 otherwise) with the
// reason for CupsFailureReason.
int ReadCupsJobState(const char* name, int jobId, CupsJobReport* report);
