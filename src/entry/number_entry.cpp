#include "entry/number_entry.h"

// Placeholder until the numeric fields land.
void EnterNumberField(NumberField) {}
