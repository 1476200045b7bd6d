# What `cmake --install` puts under the prefix and what `cpack -G DEB` puts in the Debian package.
# The maintainer is set here and only here; packagers override it at configure time with
# -DSTIKWELL_MAINTAINER="Name <address>".
set(STIKWELL_MAINTAINER "Stikwell developers <stikwell@example.org>"
  CACHE STRING "Maintainer of the Debian package, as Name <address>")

find_program(GZIP_PROGRAM gzip REQUIRED)
set(STIKWELL_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)

# The changelog carries the version and the maintainer from this build's settings.
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${STIKWELL_PACKAGING_DIR}/changelog @ONLY)

# Compresses source into output with gzip -9n: best compression, no name or time stamp, so the
# package is the same for the same sources.
function(stikwell_gzip target source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${GZIP_PROGRAM} -9n -c ${source} > ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${source}")
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()

stikwell_gzip(stikwell_manual_page ${CMAKE_SOURCE_DIR}/doc/stikwell.1 ${STIKWELL_PACKAGING_DIR}/stikwell.1.gz)
stikwell_gzip(stikwell_changelog ${STIKWELL_PACKAGING_DIR}/changelog ${STIKWELL_PACKAGING_DIR}/changelog.gz)

install(FILES ${STIKWELL_PACKAGING_DIR}/stikwell.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/completion/stikwell
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${STIKWELL_PACKAGING_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/stikwell)
# The example printers file.
install(FILES ${CMAKE_SOURCE_DIR}/doc/examples/printers.toml
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# Debian package: `cpack -G DEB` in the build folder.
set(CPACK_PACKAGE_NAME stikwell)
set(CPACK_PACKAGE_VENDOR "Stikwell developers")
set(CPACK_PACKAGE_CONTACT "${STIKWELL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${STIKWELL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "label printer for the text terminal")
# The long description, wrapped for the package's control file.
set(CPACK_PACKAGE_DESCRIPTION [=[
Stikwell prints the same five lines of text on every label of continuous
label stock, up to nine labels across, as plain text straight to a
dot-matrix or thermal printer. One keyboard-driven full-screen form in the
terminal holds the message lines, the labels across the stock, the starting
column, the number of rows and the printer port; a test label helps to
align the stock. Printers are parallel or USB printer devices, CUPS queues
and IPP network printers, commands, FIFOs or files.]=])
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-client")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
include(CPack)
