// The conversion of a list into UTF-8 through glibc's iconv, block by block, with the line and
// column of every character it makes counted so that a bad byte can be named where it stands.

#include "lists/list_encoding.h"

#include <errno.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstring>

#include "base/utf8.h"

namespace {

// Bytes read from the list at a time.
constexpr size_t RawBytes = size_t{64} * 1024;

// True when iconv_open returned its failure value, (iconv_t) -1.
bool IsNoConverter(iconv_t converter) { return reinterpret_cast<intptr_t>(converter) == -1; }

// Moves the line and column on over the UTF-8 bytes[0, count) just made.
void CountMade(ListDecoder& decoder, const char* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == '\n') {
      ++decoder.Line;
      decoder.Column = 1;
    } else if (!IsUtf8Continuation(byte)) {
      ++decoder.Column;
    }
  }
}

// Notes the byte at RawNext as bad, the first of its line only, and steps over it.
void SkipBadByte(ListDecoder& decoder) {
  const auto value = static_cast<unsigned char>(decoder.Raw[decoder.RawNext++]);
  if (decoder.Bad.empty() || decoder.Bad.back().Line != decoder.Line)
    decoder.Bad.push_back({decoder.Line, decoder.Column, value});
}

// Reads more raw bytes after those not yet converted; false with the reason in fault.
bool ReadRaw(ListDecoder& decoder, int descriptor, ListFault& fault) {
  const size_t rest = decoder.RawEnd - decoder.RawNext;
  if (rest > 0 && decoder.RawNext > 0)
    std::memmove(decoder.Raw.data(), decoder.Raw.data() + decoder.RawNext, rest);
  decoder.RawNext = 0;
  decoder.RawEnd = rest;
  for (;;) {
    ssize_t got = read(descriptor, decoder.Raw.data() + rest, decoder.Raw.size() - rest);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      SetFault(fault, 0, strerror(errno), ExitNoInput);
      return false;
    }
    decoder.RawEnd += static_cast<size_t>(got);
    if (got == 0) decoder.RawEnded = true;
    return true;
  }
}

}  // namespace

bool IsUtf8Name(const std::string& name) {
  std::string plain;
  for (char c : name) {
    if (c != '-' && c != '_')
      plain += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return plain == "UTF8";
}

bool IsKnownEncoding(const std::string& name) {
  if (IsUtf8Name(name)) return true;
  iconv_t converter = iconv_open("UTF-8", name.c_str());
  if (IsNoConverter(converter)) return false;
  iconv_close(converter);
  return true;
}

bool StartDecoder(ListDecoder& decoder, const std::string& name) {
  iconv_t converter = iconv_open("UTF-8", name.c_str());
  if (IsNoConverter(converter)) return false;
  decoder.Converter = converter;
  decoder.Name = name;
  decoder.Raw.resize(RawBytes);
  return true;
}

ListRead DecodeMore(ListDecoder& decoder, int descriptor, char* bytes, size_t room, size_t& made,
                    ListFault& fault) {
  for (;;) {
    if (decoder.RawNext == decoder.RawEnd) {
      if (decoder.RawEnded) return ListRead::End;
      if (!ReadRaw(decoder, descriptor, fault)) return ListRead::Stopped;
      continue;
    }
    char* in = decoder.Raw.data() + decoder.RawNext;
    size_t inLeft = decoder.RawEnd - decoder.RawNext;
    char* out = bytes;
    size_t outLeft = room;
    const size_t result = iconv(decoder.Converter, &in, &inLeft, &out, &outLeft);
    const int reason = result == static_cast<size_t>(-1) ? errno : 0;
    decoder.RawNext = static_cast<size_t>(in - decoder.Raw.data());
    made = static_cast<size_t>(out - bytes);
    CountMade(decoder, bytes, made);
    if (reason == EILSEQ || (reason == EINVAL && decoder.RawEnded)) {
      SkipBadByte(decoder);  // a byte the encoding lacks, or a character cut off at the end
    } else if (reason == EINVAL && !ReadRaw(decoder, descriptor, fault)) {
      return ListRead::Stopped;  // a character split across two reads: read on
    } else if (reason == E2BIG && made == 0) {
      SetFault(fault, 0, "no room to convert a character", ExitNoInput);
      return ListRead::Stopped;
    }
    if (made > 0) return ListRead::Item;
  }
}

void StopDecoder(ListDecoder& decoder) {
  if (decoder.Converter != nullptr) iconv_close(decoder.Converter);
  decoder.Converter = nullptr;
}
