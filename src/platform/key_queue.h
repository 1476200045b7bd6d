#pragma once
// The BIOS keyboard buffer: key words (AH scan code, AL character) in arrival order.

#include <cstdint>

// Appends a key word; a full buffer drops the key (the PC beeps; we do not). The host reads the
// terminal only while KeyQueueRoom leaves space for what it reads, so nothing typed is dropped.
void QueueKey(uint16_t keyWord);

// How many more key words the buffer takes.
int KeyQueueRoom();

// Whether the buffer holds keyWord anywhere.
bool KeyIsQueued(uint16_t keyWord);

// Takes the oldest key word; false when the buffer is empty.
bool TakeKey(uint16_t& keyWord);

// Number of key words waiting.
int KeysQueued();
