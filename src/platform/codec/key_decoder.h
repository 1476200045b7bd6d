#pragma once
// Bytes typed at the terminal to BIOS key words, queued with QueueKey in arrival order.
// Escape sequences come from the terminfo entry (loaded before StartKeyDecoder) and a built-in
// table of common xterm, VT, rxvt and Linux console sequences. Terminal replies and reports (CSI,
// SS3, mouse reports, OSC, DCS, APC, PM, SOS, 8-bit CSI and SS3) are swallowed whole, and text
// between a bracketed paste's marks is queued as pasted key words (see key_words.h). The decoder
// never blocks: an Esc that may begin a sequence waits until more bytes arrive or the host
// reports silence.

// Silence after an Esc, in milliseconds, after which the host calls ExpireKeyDecoder.
inline constexpr int EscSilenceMilliseconds = 25;

// Builds the sequence table from the loaded terminfo entry and empties the decoder.
// utf8: whether the terminal sends typed characters as UTF-8 (else as ISO 8859-1).
void StartKeyDecoder(bool utf8);

// Decodes count bytes from the terminal and queues their key words; returns how many it queued,
// never more than count.
int FeedKeyBytes(const unsigned char* bytes, int count);

// How long a silence from now ends what the decoder waits for, in milliseconds, or 0 when it
// waits for nothing: EscSilenceMilliseconds after a lone Esc, about half a second once a sequence
// has begun (so that one split by the network is still one key), a second inside a paste.
int KeyDecoderWaitMilliseconds();

// Ends the wait after the silence: a lone Esc becomes the Esc key, an unfinished sequence is
// dropped, an open paste is closed. Returns the number of key words queued (0 or 1).
int ExpireKeyDecoder();
