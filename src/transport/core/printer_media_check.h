#pragma once
// The media check of a port's status query, for the target kinds that ask a destination for its
// media (printer_media.cpp): the size the port being asked needs, and what its destination gave.

#include "transport/printer_media.h"

// Starts the check of port (1..3; 0 for a port that asks no media): what the last found is
// forgotten.
void BeginMediaCheck(int port);

// The size the port being checked needs, width x height in mm; false when it needs none.
bool MediaSizeOfCheck(double& widthMm, double& heightMm);

// Keeps what the destination gave for the port being checked.
void KeepCheckedMedia(const PrinterMedia& media);
