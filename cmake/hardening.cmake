# The hardening that Debian builds its own packages with, as dpkg-buildflags gives it with
# bindnow added: fortified libc calls, stack protector, position-independent executables and a
# read-only relocation table bound at start-up. Spelled out rather than asked of dpkg-buildflags,
# so that a release build needs nothing beyond the compiler.
option(CATORDER_HARDEN "Build with the hardening flags of Debian's packages" OFF)
if(CATORDER_HARDEN)
  if(CATORDER_SANITIZE OR CATORDER_FUZZ)
    message(FATAL_ERROR "CATORDER_HARDEN is for release builds, not with the sanitizers")
  endif()
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_definitions(_FORTIFY_SOURCE=2)
  add_compile_options(-Wdate-time -fstack-protector-strong -Wformat -Werror=format-security)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
