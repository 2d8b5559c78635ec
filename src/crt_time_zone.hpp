#pragma once

namespace quorvel {

// Whether a TZ value is in the one form the Microsoft C runtime reads right:
// a name of exactly three ASCII letters, an optional sign, hours (one or two
// digits), optionally ":mm" and then ":ss" (0 to 59, one or two digits), at
// most 24:00:00 in all as POSIX allows, and optionally a daylight-saving
// name of three or more letters, nothing else; or "UTC" or "GMT" alone, which
// it reads as offset 0.
// "IST-5:30", "XXX-5:30:15", "EST5EDT". The runtime takes the first three
// characters as the name whatever they are and reads the offset from the
// fourth on, so a zone name ("Europe/Berlin"), a longer abbreviation
// ("CEST-2"), a POSIX rule ("CET-1CEST,M3.5.0,M10.5.0/3") or non-ASCII
// lookalikes would all be misread, silently.
bool is_crt_time_zone(const char* tz);

} // namespace quorvel
