# Hardens the build the way Debian builds its packages (fortified libc calls, stack protection, a
# read-only global offset table bound at start), but only where the flags given to CMake (CXXFLAGS
# and LDFLAGS, or CMAKE_CXX_FLAGS and CMAKE_EXE_LINKER_FLAGS) do not already choose: a
# distribution's own choice, a fortify level 3 or a -fno-stack-protector, is kept as it is.

include(CheckCXXSourceCompiles)

string(TOUPPER "${CMAKE_BUILD_TYPE}" _hardening_config)
set(_hardening_cxx_flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${_hardening_config}}")
set(_hardening_link_flags "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${_hardening_config}}")

# Fortification needs optimisation, and some compilers (Ubuntu's) define it already when
# optimising: a second definition would only be a warning, and lower a level 3 to 2.
if(NOT _hardening_cxx_flags MATCHES "_FORTIFY_SOURCE")
  set(CMAKE_REQUIRED_FLAGS "-O2")
  check_cxx_source_compiles([=[
#include <cstdio>
#ifndef _FORTIFY_SOURCE
#error not fortified
#endif
int main() { return 0; }
]=] STIKWELL_COMPILER_FORTIFIES)
  unset(CMAKE_REQUIRED_FLAGS)
  if(NOT STIKWELL_COMPILER_FORTIFIES)
    add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
  endif()
endif()

if(NOT _hardening_cxx_flags MATCHES "-f(no-)?stack-protector")
  add_compile_options(-fstack-protector-strong)
endif()

if(NOT _hardening_link_flags MATCHES "relro")
  add_link_options(-Wl,-z,relro)
endif()
if(NOT _hardening_link_flags MATCHES "-z,now|-znow|-z now|--now")
  add_link_options(-Wl,-z,now)
endif()

unset(_hardening_config)
unset(_hardening_cxx_flags)
unset(_hardening_link_flags)
