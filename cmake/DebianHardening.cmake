# The optimised Linux builds are hardened as Debian builds its packages:
# fortified libc calls, stack protector and stack-clash probes, control-
# flow protection, a position-independent program and full RELRO. The
# debug builds stay plain: fortification needs the optimiser.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
add_compile_options("$<${optimised}:-D_FORTIFY_SOURCE=2;-fstack-protector-strong;-fstack-clash-protection>")
# Control-flow protection exists for x86 only.
check_cxx_compiler_flag(-fcf-protection KESTAVO_HAS_CF_PROTECTION)
if(KESTAVO_HAS_CF_PROTECTION)
  add_compile_options("$<${optimised}:-fcf-protection>")
endif()
add_link_options("$<${optimised}:LINKER:-z,relro,-z,now>")

check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
