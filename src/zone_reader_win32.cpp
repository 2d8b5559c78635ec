#include "zone_reader.hpp"

#include "utf16.hpp"

#include <stdlib.h>
#include <windows.h>

namespace quorvel::platform {

namespace {

// An environment variable holds at most 32,767 UTF-16 units: three UTF-8
// bytes each at most, and a path made of such text or shorter holds no
// more units than that again.
constexpr size_t most_variable_units = 32767;
char tz_utf8[3 * most_variable_units + 1];
char tzdir_utf8[3 * most_variable_units + 1];
wchar_t path_utf16[most_variable_units + 1];

// The variable as UTF-8 in `out`, read as UTF-16 so that no best-fit
// mapping to the ANSI code page can turn a lookalike character into ASCII,
// nor an unmappable one into '?'. Null when it is unset.
const char* variable_utf8(const wchar_t* name, char* out, size_t capacity) {
    const wchar_t* value = _wgetenv(name);
    size_t length = 0;
    if (value == nullptr || !utf16_to_utf8(value, out, capacity, length))
        return nullptr;
    return out;
}

// No such file, or no such folder on the way, as POSIX's ENOENT and
// ENOTDIR. Anything else is a file that cannot be read: a folder (access
// denied), or a name no file can have, which no zone of the built-in table
// has either (a rule string's '<' or '>').
bool means_missing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Fills `buffer` up to `capacity` bytes, or to the end of the file; false
// on a read error.
bool read_up_to(HANDLE file, unsigned char* buffer, size_t capacity, size_t& size) {
    size = 0;
    while (size < capacity) {
        const size_t left = capacity - size;
        const DWORD wanted = left < MAXDWORD ? static_cast<DWORD>(left) : MAXDWORD;
        DWORD got = 0;
        if (ReadFile(file, buffer + size, wanted, &got, nullptr) == 0)
            return false;
        if (got == 0)
            break;
        size += got;
    }
    return true;
}

} // namespace

tz::zone_settings zone_settings_from_environment() {
    const char* tz = variable_utf8(L"TZ", tz_utf8, sizeof tz_utf8);
    // Set but empty leaves the choice to Windows, as unset does.
    if (tz != nullptr && tz[0] == '\0')
        tz = nullptr;
    return {tz, variable_utf8(L"TZDIR", tzdir_utf8, sizeof tzdir_utf8), nullptr, nullptr};
}

tz::file_read read_file_start(const char* path, unsigned char* buffer, size_t capacity,
                              size_t& size) {
    size = 0;
    size_t length = 0;
    if (!utf8_to_utf16(path, path_utf16, sizeof path_utf16 / sizeof path_utf16[0], length))
        return tz::file_read::failed;
    // Others may read, write or rename the file meanwhile, as on POSIX.
    const HANDLE file = CreateFileW(path_utf16, GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A folder cannot be opened so, and is refused as on POSIX.
    if (file == INVALID_HANDLE_VALUE)
        return means_missing(GetLastError()) ? tz::file_read::missing : tz::file_read::failed;
    const bool read = read_up_to(file, buffer, capacity, size);
    static_cast<void>(CloseHandle(file));
    return read ? tz::file_read::done : tz::file_read::failed;
}

} // namespace quorvel::platform
