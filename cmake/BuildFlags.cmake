# Debian's hardening flags (fortified libc calls, stack protector, read-only
# relocations bound at start) on every binary, taken from dpkg-buildflags as a
# Debian build would take them, so the package built from this tree is the one
# a distribution would build. The optimisation and debug flags stay the build
# type's. Builds under the sanitizers or for fuzzing go without: fortified calls
# would hide the very accesses those tools check.
if(SORVANE_SANITIZE OR SORVANE_FUZZ)
    return()
endif()

find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)

# The flags of one kind (CPPFLAGS, CXXFLAGS, LDFLAGS) as a list, without -g and -O*.
function(sorvane_dpkg_buildflags kind out)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${DPKG_BUILDFLAGS} --get ${kind}
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE flags
                    OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(g|O.*)$")
    set(${out} ${flags} PARENT_SCOPE)
endfunction()

sorvane_dpkg_buildflags(CPPFLAGS hardening_cppflags)
sorvane_dpkg_buildflags(CXXFLAGS hardening_cxxflags)
sorvane_dpkg_buildflags(LDFLAGS hardening_ldflags)
# glibc's fortified calls need optimisation; unoptimised it warns, and the
# warning is an error in our code.
add_compile_options("$<$<NOT:$<CONFIG:Debug>>:${hardening_cppflags}>" ${hardening_cxxflags})
add_link_options(${hardening_ldflags})
message(STATUS "Hardening flags of dpkg-buildflags: ${hardening_cppflags} ${hardening_cxxflags} ${hardening_ldflags}")
# Every function and object in a section of its own, so that the static login
# programs keep only the functions they call and lld can lay out those a
# restore runs together (see sorvane_small_program).
add_compile_options(-ffunction-sections -fdata-sections)
