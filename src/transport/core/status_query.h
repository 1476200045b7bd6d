#pragma once
// The status question of a printer that answers on its link: a socket or a device that can be
// read. Its answer becomes the BIOS status byte.

#include <cstdint>

#include "transport/printer_port_setup.h"

// Sends query's question on descriptor and reads the answer within its wait: the status byte the
// answer gives, or 90h (ready) when the question cannot be sent or the printer stays silent or
// its answer is not whole in time. words, when given, receives what the answer reports in words
// when the query can tell them, else null.
uint8_t AskPrinterStatus(int descriptor, const PrinterStatusQuery& query,
                         const char** words = nullptr);
