# Every test of a build tree carries one of the labels that `ctest -L`
# chooses by, so that a new test cannot slip into none of them, and is
# named in the one style of all test names.
#   cmake -DCTEST=... -DBUILD_DIR=... -P labels_test.cmake
#   unit     the GoogleTest suites and other quick offline checks
#   whole    the executable run whole, or checked as the file we ship
#   package  packages, installs and builds of the project
#   lint     checks of the sources and documents (clang-tidy, man page)
#   fuzz     the fuzzer
# A test may also carry `slow`: the test presets `dev` leaves it out and
# `dev-slow` runs only those.
#
# Names are lower-case words joined by underscores (zone_database); a
# GoogleTest case is its suite and its test, each in that style, joined by a
# dot (check_window.usage_block_is_plain_text).
cmake_minimum_required(VERSION 3.20)
set(kinds unit whole package lint fuzz)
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
endforeach()

if(unlabelled)
    list(JOIN unlabelled "\n  " unlabelled)
    list(JOIN kinds ", " kinds)
    message(FATAL_ERROR "tests without one of the labels ${kinds}:\n  ${unlabelled}")
endif()
if(misnamed)
    list(JOIN misnamed "\n  " misnamed)
    message(FATAL_ERROR "tests not named in lower_case words (suite.test for GoogleTest):\n  ${misnamed}")
endif()
message(STATUS "${count} tests, each labelled and named alike")
