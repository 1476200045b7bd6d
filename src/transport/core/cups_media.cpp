// The media of a CUPS queue or IPP printer for the port's stock, asked at the printer check: the
// destination's media of the stock's size, found either way round by the library's own match
// (cupsCopyDestInfo, cupsGetDestMediaBySize: PPD queues and IPP printers alike), with the margins
// it gives; whether the printer has it loaded, where it says (media-ready, media-col-ready); and
// the options that name it (media, or media-col where the printer takes it), kept for the job.
// A destination that lists no media at all (a raw queue) is asked for none.

#include "transport/core/cups_media.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "transport/core/cups_job.h"
#include "transport/core/cups_media_check.h"
#include "transport/core/cups_target.h"

namespace {

// Hundredths of a millimetre, the unit of IPP media sizes and margins.
constexpr double HundredthsPerMm = 100;

// How far a loaded media's size may be from the one found and still be it, in hundredths of mm.
constexpr int LoadedTolerance = 200;

// What the media question keeps: the size asked, the answer, and the options for the job.
struct CupsMediaState {
  double WidthMm = 0;  // the size asked; 0 x 0 for none
  double HeightMm = 0;
  CupsMediaAnswer Answer = {};
  char Name[HTTP_MAX_URI] = {};  // the target the options are for
  int OptionCount = 0;           // options naming the media, for the job
  cups_option_t* Options = nullptr;
};

CupsMediaState Media;

int HundredthsOf(double mm) { return static_cast<int>(std::lround(mm * HundredthsPerMm)); }

double MmOf(int hundredths) { return hundredths / HundredthsPerMm; }

// Forgets the options kept for a job.
void ForgetOptions() {
  cupsFreeOptions(Media.OptionCount, Media.Options);
  Media.OptionCount = 0;
  Media.Options = nullptr;
  Media.Name[0] = '\0';
}

// Appends text to the list in to (of size); the first that does not fit ends it with "...".
void AppendToList(char* to, size_t size, const char* text) {
  constexpr char More[] = ", ...";
  const size_t used = std::strlen(to);
  if (used >= sizeof More - 1 && std::strcmp(to + used - (sizeof More - 1), More) == 0) return;
  const size_t room = size - used;
  const int wrote = std::snprintf(to + used, room, "%s%s", used > 0 ? ", " : "", text);
  // Room for the end mark is kept, so that a list cut short always says so.
  if (wrote >= 0 && static_cast<size_t>(wrote) + sizeof More <= room) return;
  to[used] = '\0';
  if (room >= sizeof More) std::memcpy(to + used, More, sizeof More);
}

// "89 x 28 mm" for a size in hundredths of mm.
void FormatSize(char* to, size_t size, int width, int length) {
  auto tenths = [](int hundredths) { return std::round(hundredths / 10.0) / 10; };
  std::snprintf(to, size, "%g x %g mm", tenths(width), tenths(length));
}

// The sizes of every media the destination lists, for the report of a size it lacks.
void ListMedia(http_t* http, cups_dest_t* dest, cups_dinfo_t* info, char* to, size_t size) {
  to[0] = '\0';
  const int count = cupsGetDestMediaCount(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT);
  for (int i = 0; i < count; ++i) {
    cups_size_t media = {};
    if (!cupsGetDestMediaByIndex(http, dest, info, i, CUPS_MEDIA_FLAGS_DEFAULT, &media)) continue;
    char text[48];
    FormatSize(text, sizeof text, media.width, media.length);
    AppendToList(to, size, text);
  }
}

// Keeps "no W x H mm media (it has: ...)" as the setup problem.
void KeepNoSuchMedia(http_t* http, cups_dest_t* dest, cups_dinfo_t* info) {
  char has[CupsReasonSize / 2];
  ListMedia(http, dest, info, has, sizeof has);
  char wanted[48];
  FormatSize(wanted, sizeof wanted, HundredthsOf(Media.WidthMm), HundredthsOf(Media.HeightMm));
  std::snprintf(CupsSetupText, sizeof CupsSetupText, "no %s media (it has: %s)", wanted, has);
}

// True when a media of width x length (either way round) is the one found.
bool IsFoundSize(const cups_size_t& found, int width, int length) {
  auto near = [](int a, int b) { return std::abs(a - b) <= LoadedTolerance; };
  return (near(width, found.width) && near(length, found.length)) ||
         (near(width, found.length) && near(length, found.width));
}

// The size a media-col-ready value gives, in hundredths of mm; false when it gives none.
bool SizeOfCollection(ipp_t* collection, int& width, int& length) {
  ipp_attribute_t* size = ippFindAttribute(collection, "media-size", IPP_TAG_BEGIN_COLLECTION);
  ipp_t* dimensions = ippGetCollection(size, 0);
  ipp_attribute_t* x = ippFindAttribute(dimensions, "x-dimension", IPP_TAG_INTEGER);
  ipp_attribute_t* y = ippFindAttribute(dimensions, "y-dimension", IPP_TAG_INTEGER);
  if (x == nullptr || y == nullptr) return false;
  width = ippGetInteger(x, 0);
  length = ippGetInteger(y, 0);
  return true;
}

// True when the status answer says which media is loaded and found is not among them; the
// loaded media are listed in loaded.
bool OtherMediaLoaded(ipp_t* status, const cups_size_t& found, char* loaded, size_t size) {
  loaded[0] = '\0';
  bool told = false;
  ipp_attribute_t* ready = ippFindAttribute(status, "media-ready", IPP_TAG_ZERO);
  for (int i = 0; i < ippGetCount(ready); ++i) {
    const char* keyword = ippGetString(ready, i, nullptr);
    if (keyword == nullptr) continue;
    told = true;
    if (std::strcmp(keyword, found.media) == 0) return false;
    pwg_media_t* named = pwgMediaForPWG(keyword);
    if (named != nullptr && IsFoundSize(found, named->width, named->length)) return false;
    AppendToList(loaded, size, keyword);
  }
  ipp_attribute_t* readyCol = ippFindAttribute(status, "media-col-ready", IPP_TAG_BEGIN_COLLECTION);
  for (int i = 0; i < ippGetCount(readyCol); ++i) {
    int width = 0, length = 0;
    if (!SizeOfCollection(ippGetCollection(readyCol, i), width, length)) continue;
    told = true;
    if (IsFoundSize(found, width, length)) return false;
    char text[48];
    FormatSize(text, sizeof text, width, length);
    AppendToList(loaded, size, text);
  }
  return told;
}

// Keeps the media found as the answer.
void KeepFound(const cups_size_t& found) {
  CupsMediaAnswer& answer = Media.Answer;
  answer.Named = 1;
  answer.WidthMm = MmOf(found.width);
  answer.HeightMm = MmOf(found.length);
  answer.LeftMm = MmOf(found.left);
  answer.RightMm = MmOf(found.right);
  answer.TopMm = MmOf(found.top);
  answer.BottomMm = MmOf(found.bottom);
  answer.HasMargins = found.left > 0 || found.right > 0 || found.top > 0 || found.bottom > 0;
}

// Finds the media of the size asked, as the labels lie or turned; false when there is none.
bool FindMediaOfSize(http_t* http, cups_dest_t* dest, cups_dinfo_t* info, cups_size_t& found) {
  const int width = HundredthsOf(Media.WidthMm);
  const int length = HundredthsOf(Media.HeightMm);
  return cupsGetDestMediaBySize(http, dest, info, width, length, CUPS_MEDIA_FLAGS_DEFAULT,
                                &found) != 0 ||
         cupsGetDestMediaBySize(http, dest, info, length, width, CUPS_MEDIA_FLAGS_DEFAULT,
                                &found) != 0;
}

}  // namespace

void WantCupsMedia(double widthMm, double heightMm) {
  Media.WidthMm = widthMm;
  Media.HeightMm = heightMm;
  Media.Answer = CupsMediaAnswer{};
}

uint8_t CheckCupsMedia(http_t* http, const CupsPlace& place, const char* name, ipp_t* status,
                       uint8_t readyStatus, uint8_t unaskableStatus, uint8_t notReadyStatus) {
  ForgetOptions();
  if (Media.WidthMm <= 0 || Media.HeightMm <= 0) return readyStatus;
  cups_dest_t* dest = cupsGetDestWithURI(nullptr, place.Uri);
  // Named as the printer's own URI, the destination is asked as it is; as a device URI alone
  // the library would first ask the server to make a local queue of it, an exchange more.
  if (dest != nullptr) {
    dest->num_options =
        cupsAddOption("printer-uri-supported", place.Uri, dest->num_options, &dest->options);
  }
  // One exchange: the printer's job template, media database and description.
  cups_dinfo_t* info = dest != nullptr ? cupsCopyDestInfo(http, dest) : nullptr;
  uint8_t result = readyStatus;
  cups_size_t found = {};
  if (info == nullptr) {
    result = unaskableStatus;
  } else if (cupsGetDestMediaCount(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT) == 0) {
    // A raw queue: it has no media to name, and the printer prints what it is sent.
  } else if (!FindMediaOfSize(http, dest, info, found)) {
    KeepNoSuchMedia(http, dest, info);
    result = unaskableStatus;
  } else {
    KeepFound(found);
    char loaded[CupsReasonSize / 2];
    if (OtherMediaLoaded(status, found, loaded, sizeof loaded)) {
      char wanted[48];
      FormatSize(wanted, sizeof wanted, HundredthsOf(Media.WidthMm), HundredthsOf(Media.HeightMm));
      std::snprintf(CupsSetupText, sizeof CupsSetupText, "%s labels are not loaded (loaded: %s)",
                    wanted, loaded);
      Media.Answer.NotLoaded = 1;
      result = notReadyStatus;
    } else {
      Media.OptionCount = cupsAddDestMediaOptions(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT,
                                                  &found, 0, &Media.Options);
      CopyText(Media.Name, sizeof Media.Name, name);
    }
  }
  cupsFreeDestInfo(info);
  cupsFreeDests(dest != nullptr ? 1 : 0, dest);
  return result;
}

void AddCupsMediaOptions(ipp_t* request, const char* name) {
  if (Media.OptionCount == 0 || std::strcmp(Media.Name, name) != 0) return;
  cupsEncodeOptions2(request, Media.OptionCount, Media.Options, IPP_TAG_JOB);
}

uint8_t ReadCupsStatusForMedia(const char* name, double widthMm, double heightMm) {
  WantCupsMedia(widthMm, heightMm);
  return ReadCupsStatus(name);
}

const CupsMediaAnswer* CupsMediaFound() { return &Media.Answer; }
