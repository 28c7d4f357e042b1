# Debian's hardening for the programs users run, which parse archives and disk
# images from anywhere: fortified C library calls (-D_FORTIFY_SOURCE=2), a
# stack protector, read-only relocations bound at start (-z relro -z now) and
# position-independent executables. The flags are dpkg-buildflags' with every
# hardening feature on; its -g, -O2 and path maps are left out, the build type
# sets those. A debug or sanitizer build is left as it is (fortified calls and
# AddressSanitizer do not mix, and -O0 cannot fortify).
option(VELMARINE_HARDEN "Build the optimised configurations with Debian's hardening flags" ON)

if(VELMARINE_HARDEN AND NOT VELMARINE_SANITIZE AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)

  find_program(DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT DPKG_BUILDFLAGS)
    message(FATAL_ERROR "dpkg-buildflags is missing (dpkg-dev; scripts/start installs it), or configure with -DVELMARINE_HARDEN=OFF")
  endif()
  set(hardening_compile)
  set(hardening_link)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-g|^-O|prefix-map=")
    if(kind STREQUAL "LDFLAGS")
      list(APPEND hardening_link ${flags})
    else()
      list(APPEND hardening_compile ${flags})
    endif()
  endforeach()
  foreach(wanted "-D_FORTIFY_SOURCE=" "-fstack-protector-strong" "-z,now")
    string(FIND "${hardening_compile};${hardening_link}" "${wanted}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "dpkg-buildflags gave no ${wanted}: ${hardening_compile} ${hardening_link}")
    endif()
  endforeach()
  add_compile_options(${hardening_compile})
  add_link_options(${hardening_link})
  message(STATUS "Hardening: ${hardening_compile} ${hardening_link}")
endif()
