# Whether the tests can be built here: sorvane_missing_test_tools(out) sets out
# to the names of what the tests need and this machine lacks (the libraries and
# programs of `tools/install-packages test`), empty when nothing is missing.
function(sorvane_missing_test_tools out)
    set(missing)
    find_package(GTest QUIET)
    if(NOT GTest_FOUND)
        list(APPEND missing GoogleTest)
    endif()
    foreach(program Xvfb xdotool xwd xwininfo convert desktop-file-validate appstreamcli
                    lintian clang-format-14 hardening-check systemd-analyze)
        find_program(SORVANE_TEST_TOOL_${program} ${program})
        if(NOT SORVANE_TEST_TOOL_${program})
            list(APPEND missing ${program})
        endif()
    endforeach()
    set(${out} ${missing} PARENT_SCOPE)
endfunction()
