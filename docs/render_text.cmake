# Renders the manual page as plain text with Windows line ends, for a zip,
# which holds no page but this one: the page's register Hp, which keeps in
# the references to quorvel-condition(1), is set to 0.
# Usage: cmake -DFORMATTER=mandoc|groff -DPAGE=quorvel.1 -DTEXT=quorvel.txt -P render_text.cmake
file(READ "${PAGE}" source)
string(FIND "${source}" "\n.nr Hp 1\n" register_line)
if(register_line EQUAL -1)
    message(FATAL_ERROR "${PAGE} sets no register Hp (.nr Hp 1) for its references to quorvel-condition(1)")
endif()
string(REPLACE "\n.nr Hp 1\n" "\n.nr Hp 0\n" source "${source}")
set(text_page "${TEXT}.1")
file(WRITE "${text_page}" "${source}")

get_filename_component(formatter_name "${FORMATTER}" NAME_WE)
if(formatter_name STREQUAL "mandoc")
    set(command "${FORMATTER}" -T ascii "${text_page}")
else()
    # -c: overstrike instead of terminal escapes, which the next step removes.
    set(command "${FORMATTER}" -man -T ascii -P-c "${text_page}")
endif()
execute_process(COMMAND ${command} OUTPUT_VARIABLE text RESULT_VARIABLE status)
file(REMOVE "${text_page}")
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${FORMATTER} failed (${status}) on ${PAGE}")
endif()

# Bold and underline arrive as "c<BS>c" and "_<BS>c"; a text editor shows
# the backspaces as junk, so keep only the character that follows them.
string(ASCII 8 backspace)
string(REGEX REPLACE "[^\n]${backspace}" "" text "${text}")
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${TEXT}" "${text}")
