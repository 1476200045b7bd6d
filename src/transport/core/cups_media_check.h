#pragma once
// The CUPS module's side of the media question (cups_media.cpp), for its status query and its
// job: the size wanted, the check of a ready printer's media and the options that name it.

#include <cups/cups.h>

#include <cstdint>

struct CupsPlace;

// The size the next status query asks media for, in mm; 0 x 0 for none. Forgets the last answer.
void WantCupsMedia(double widthMm, double heightMm);

// Finds the media of the size wanted on the printer of place, over http, after a status query
// whose answer status found it ready (readyStatus); the status byte: readyStatus, else
// unaskableStatus with the setup problem kept for a destination without such media, or
// notReadyStatus for a printer that has other media loaded. The options that name the media
// are kept for the job on the target named name.
uint8_t CheckCupsMedia(http_t* http, const CupsPlace& place, const char* name, ipp_t* status,
                       uint8_t readyStatus, uint8_t unaskableStatus, uint8_t notReadyStatus);

// Adds the options that name the media found for the target named name to a job's request;
// nothing when its check found none.
void AddCupsMediaOptions(ipp_t* request, const char* name);
