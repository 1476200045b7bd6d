#pragma once
// The language and stock of each printer port: text on continuous stock unless a printers file
// says otherwise.

#include "labels/label_language.h"

// Gives port (1..3) its language and settings.
void SetPortLanguage(int port, const LabelLanguage& language, const PortLanguageSettings& settings);

// The language of port (1..3); text for any other number.
const LabelLanguage& PortLanguage(int port);

// The settings of port (1..3).
const PortLanguageSettings& PortSettings(int port);
