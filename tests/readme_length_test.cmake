# The README stays a first page: what the tool does, how to install and
# call it, the recipes. Reference goes to docs/. It fails past MAX lines.
#   cmake -DREADME=README.md -DMAX=250 -P readme_length_test.cmake
cmake_minimum_required(VERSION 3.20)
file(READ "${README}" text)
string(REGEX MATCHALL "\n" line_ends "${text}")
list(LENGTH line_ends lines)
if(lines EQUAL 0)
    message(FATAL_ERROR "${README} has no lines")
endif()
if(lines GREATER MAX)
    message(FATAL_ERROR "${README} has ${lines} lines, more than ${MAX}: move reference to docs/")
endif()
message(STATUS "${README}: ${lines} lines, at most ${MAX}")
