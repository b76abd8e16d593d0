# Run by cpack on the staged package, before it is packed: what Debian's own packaging tools do to
# a package beyond installing it.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

# dh_strip's part beyond a plain strip: the compiler's version notes are of no use at run time.
file(GLOB programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*")
foreach(program IN LISTS programs)
  execute_process(
    COMMAND "${CPACK_CATORDER_STRIP}" --remove-section=.comment --remove-section=.note "${program}"
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# lintian's hardening-no-fortify-functions is a guess from the symbols: it fires when a program
# calls fortifiable functions (read, memcpy) but never their checked forms. The programs are built
# with -D_FORTIFY_SOURCE=2, but no call of theirs has a buffer whose size the compiler knows, so
# there is nothing for it to check; CI checks that the flag is in the release build.
file(WRITE "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/share/lintian/overrides/catorder"
"# Built with -D_FORTIFY_SOURCE=2; no call has a buffer of a size known when compiling.
catorder: hardening-no-fortify-functions [usr/bin/*]
")
