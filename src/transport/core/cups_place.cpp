// Where a CUPS target's printer is: a "cups:" queue on the configured server, or an ipp:// or
// ipps:// address, turned into its server, port, printer-uri and resource; the default
// destination of "cups:" found as lp finds it; and the request every exchange with that printer
// starts from.

#include <cups/cups.h>

#include <cstdio>
#include <cstring>

#include "transport/core/cups_job.h"
#include "transport/core/cups_names.h"

void CopyText(char* to, size_t size, const char* text) {
  size_t length = strnlen(text, size - 1);
  std::memcpy(to, text, length);
  to[length] = '\0';
}

bool FindPlace(const char* name, CupsPlace& place) {
  const CupsPrefix* prefix = FindCupsPrefix(name);
  if (prefix == nullptr) return false;
  if (prefix->Queue) {
    const char* queue = name + std::strlen(prefix->Text);
    CopyText(place.Host, sizeof place.Host, cupsServer());
    place.Port = ippPort();
    place.Encryption = cupsEncryption();
    place.DefaultQueue = queue[0] == '\0';
    if (place.DefaultQueue) return true;
    // A queue name never holds a path, a space or a control character.
    for (const char* c = queue; *c != '\0'; ++c) {
      if (*c == '/' || *c == '#' || *c == '?' || static_cast<unsigned char>(*c) <= ' ')
        return false;
    }
    httpAssembleURIf(HTTP_URI_CODING_ALL, place.Uri, sizeof place.Uri, "ipp", nullptr, "localhost",
                     place.Port, "/printers/%s", queue);
    std::snprintf(place.Resource, sizeof place.Resource, "/printers/%s", queue);
    return true;
  }
  char scheme[32], user[HTTP_MAX_VALUE], resource[HTTP_MAX_URI];
  if (httpSeparateURI(HTTP_URI_CODING_ALL, name, scheme, sizeof scheme, user, sizeof user,
                      place.Host, sizeof place.Host, &place.Port, resource,
                      sizeof resource) < HTTP_URI_STATUS_OK ||
      place.Host[0] == '\0') {
    return false;
  }
  place.Encryption = strcasecmp(scheme, "ipps") == 0 ? HTTP_ENCRYPTION_ALWAYS : cupsEncryption();
  // The printer's address goes out without any user name or password it was written with.
  httpAssembleURI(HTTP_URI_CODING_ALL, place.Uri, sizeof place.Uri, scheme, nullptr, place.Host,
                  place.Port, resource);
  CopyText(place.Resource, sizeof place.Resource, resource[0] != '\0' ? resource : "/");
  return true;
}

// Finds the default destination of "cups:" as lp finds it: LPDEST or PRINTER, then the user's
// and the system's lpoptions, then the server's own. false when there is none, with the setup
// problem kept when the library says so ("not found"; any other failure is the server's).
bool FindDefaultQueue(http_t* http, CupsPlace& place) {
  cups_dest_t* destination = cupsGetNamedDest(http, nullptr, nullptr);
  if (destination == nullptr) {
    if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND)
      CopyText(CupsSetupText, sizeof CupsSetupText, NoDefaultDestination);
    return false;
  }
  char queue[128];
  CopyText(queue, sizeof queue, destination->name);
  cupsFreeDests(1, destination);
  httpAssembleURIf(HTTP_URI_CODING_ALL, place.Uri, sizeof place.Uri, "ipp", nullptr, "localhost",
                   place.Port, "/printers/%s", queue);
  std::snprintf(place.Resource, sizeof place.Resource, "/printers/%s", queue);
  return true;
}

ipp_t* NewPrinterRequest(ipp_op_t operation, const CupsPlace& place) {
  ipp_t* request = ippNewRequest(operation);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, place.Uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  return request;
}

bool LastRequestSucceeded() { return cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE; }
