# Finds libcsv, the CSV parser of the label lists, which ships no pkg-config or CMake file.
#
# Gives the imported target LibCsv::LibCsv and sets LibCsv_FOUND and LibCsv_VERSION (from the
# CSV_MAJOR, CSV_MINOR and CSV_RELEASE of csv.h). LibCsv_INCLUDE_DIR and LibCsv_LIBRARY are cache
# entries a packager may set to point at another copy.

find_path(LibCsv_INCLUDE_DIR csv.h)
find_library(LibCsv_LIBRARY NAMES csv)
mark_as_advanced(LibCsv_INCLUDE_DIR LibCsv_LIBRARY)

if(LibCsv_INCLUDE_DIR AND EXISTS "${LibCsv_INCLUDE_DIR}/csv.h")
  file(STRINGS "${LibCsv_INCLUDE_DIR}/csv.h" _libcsv_version_lines
    REGEX "^#define[ \t]+CSV_(MAJOR|MINOR|RELEASE)[ \t]+[0-9]+")
  set(_libcsv_version "")
  foreach(_libcsv_part MAJOR MINOR RELEASE)
    string(REGEX REPLACE ".*#define[ \t]+CSV_${_libcsv_part}[ \t]+([0-9]+).*" "\\1"
      _libcsv_number "${_libcsv_version_lines}")
    if(_libcsv_number MATCHES "^[0-9]+$")
      list(APPEND _libcsv_version ${_libcsv_number})
    endif()
  endforeach()
  list(JOIN _libcsv_version "." LibCsv_VERSION)
  unset(_libcsv_version_lines)
  unset(_libcsv_version)
  unset(_libcsv_number)
  unset(_libcsv_part)
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(LibCsv
  REQUIRED_VARS LibCsv_LIBRARY LibCsv_INCLUDE_DIR
  VERSION_VAR LibCsv_VERSION)

if(LibCsv_FOUND AND NOT TARGET LibCsv::LibCsv)
  add_library(LibCsv::LibCsv UNKNOWN IMPORTED)
  set_target_properties(LibCsv::LibCsv PROPERTIES
    IMPORTED_LOCATION "${LibCsv_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${LibCsv_INCLUDE_DIR}")
endif()
