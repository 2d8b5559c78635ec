# Every test of a build tree carries one of the labels that `ctest -L`
# chooses by, so that a new test cannot slip into none of them, and is
# named in the one style of all test names.
#   cmake -DCTEST=... -DBUILD_DIR=... [-DDOC=docs/building.md -DLEFT_OUT=a,b]
#         -P labels_test.cmake
#   unit     the GoogleTest suites and other quick offline checks
#   whole    the executable run whole, checked as the file we ship, or the
#            code held to the machine's whole zone database
#   package  packages, installs and builds of the project
#   lint     checks of the sources and documents (clang-tidy, man page)
#   fuzz     the fuzzer
# A test may also carry `slow`: the test presets `dev` leaves it out and
# `dev-slow` runs only those. A slow test is never `unit`, which a packager
# runs for a quick check.
#
# Names are lower-case words joined by underscores (zone_database); a
# GoogleTest case is its suite and its test, each in that style, joined by a
# dot (check_window.usage_block_is_plain_text).
#
# With DOC, the tests that DOC's table of labels lists for each label of
# `listed` are the build's tests of that label (`ctest -N -L LABEL`), but
# for those in LEFT_OUT (comma-separated), which this build leaves out for
# want of a tool or a git checkout.
cmake_minimum_required(VERSION 3.20)
set(kinds unit whole package lint fuzz)
set(listed slow whole package lint)
set(name_style "^[a-z0-9]+(_[a-z0-9]+)*([./][a-z0-9]+(_[a-z0-9]+)*)*$")

execute_process(COMMAND "${CTEST}" --show-only=json-v1 WORKING_DIRECTORY "${BUILD_DIR}"
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "ctest --show-only=json-v1 failed in ${BUILD_DIR}")
endif()

string(JSON count LENGTH "${listing}" tests)
if(count EQUAL 0)
    message(FATAL_ERROR "no tests listed in ${BUILD_DIR}")
endif()
set(unlabelled)
set(misnamed)
set(slow_units)
foreach(listed_label IN LISTS listed)
    set(built_${listed_label})
endforeach()
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
    string(JSON name GET "${listing}" tests ${index} name)
    if(NOT name MATCHES "${name_style}")
        list(APPEND misnamed "${name}")
    endif()
    set(labels)
    string(JSON property_count ERROR_VARIABLE missing LENGTH "${listing}" tests ${index} properties)
    if(missing)
        set(property_count 0)
    endif()
    if(property_count GREATER 0)
        math(EXPR last_property "${property_count} - 1")
        foreach(property RANGE ${last_property})
            string(JSON property_name GET "${listing}" tests ${index} properties ${property} name)
            if(property_name STREQUAL "LABELS")
                string(JSON label_count LENGTH "${listing}" tests ${index} properties ${property} value)
                math(EXPR last_label "${label_count} - 1")
                foreach(label RANGE ${last_label})
                    string(JSON value GET "${listing}" tests ${index} properties ${property} value ${label})
                    list(APPEND labels "${value}")
                endforeach()
            endif()
        endforeach()
    endif()
    set(kind_found FALSE)
    foreach(kind IN LISTS kinds)
        if(kind IN_LIST labels)
            set(kind_found TRUE)
        endif()
    endforeach()
    if(NOT kind_found)
        list(APPEND unlabelled "${name} (labels: ${labels})")
    endif()
    if("slow" IN_LIST labels AND "unit" IN_LIST labels)
        list(APPEND slow_units "${name}")
    endif()
    foreach(listed_label IN LISTS listed)
        if(listed_label IN_LIST labels)
            list(APPEND built_${listed_label} "${name}")
        endif()
    endforeach()
endforeach()

# documented_tests LABEL VAR: the test names in the second cell of DOC's
# table row for LABEL ("| `whole` | ...: `cli`, `condition` | ... |").
function(documented_tests label var)
    file(STRINGS "${DOC}" rows REGEX "^\\| `${label}` \\|")
    list(LENGTH rows row_count)
    if(NOT row_count EQUAL 1)
        message(FATAL_ERROR "${DOC}: ${row_count} rows of the label table for `${label}`, wanted one")
    endif()
    string(REGEX MATCH "^\\|[^|]*\\|([^|]*)\\|" cell "${rows}")
    string(REGEX MATCHALL "`[a-z0-9_]+`" names "${CMAKE_MATCH_1}")
    list(TRANSFORM names REPLACE "`" "")
    if(NOT names)
        message(FATAL_ERROR "${DOC}: the row for `${label}` names no test")
    endif()
    set(${var} "${names}" PARENT_SCOPE)
endfunction()

# without VAR ITEMS: VAR without ITEMS, which may be none.
macro(without var items)
    foreach(item IN ITEMS ${items})
        list(REMOVE_ITEM ${var} "${item}")
    endforeach()
endmacro()

set(undocumented)
if(DOC)
    string(REPLACE "," ";" left_out "${LEFT_OUT}")
    foreach(label IN LISTS listed)
        documented_tests(${label} documented)
        without(documented "${left_out}")
        list(SORT documented)
        list(SORT built_${label})
        if(NOT documented STREQUAL built_${label})
            set(extra ${documented})
            without(extra "${built_${label}}")
            set(missing ${built_${label}})
            without(missing "${documented}")
            list(JOIN extra ", " extra)
            list(JOIN missing ", " missing)
            list(APPEND undocumented
                 "`${label}`: listed but not built: ${extra}, built but not listed: ${missing}")
        endif()
    endforeach()
endif()

if(unlabelled)
    list(JOIN unlabelled "\n  " unlabelled)
    list(JOIN kinds ", " kinds)
    message(FATAL_ERROR "tests without one of the labels ${kinds}:\n  ${unlabelled}")
endif()
if(misnamed)
    list(JOIN misnamed "\n  " misnamed)
    message(FATAL_ERROR "tests not named in lower_case words (suite.test for GoogleTest):\n  ${misnamed}")
endif()
if(slow_units)
    list(JOIN slow_units ", " slow_units)
    message(FATAL_ERROR "slow tests labelled unit, which must take seconds: ${slow_units}")
endif()
if(undocumented)
    list(JOIN undocumented "\n  " undocumented)
    message(FATAL_ERROR "${DOC}'s label table and this build's tests differ:\n  ${undocumented}")
endif()
if(DOC)
    message(STATUS "${count} tests, each labelled and named alike, and listed in ${DOC} by label")
else()
    message(STATUS "${count} tests, each labelled and named alike")
endif()
