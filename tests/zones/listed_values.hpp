#pragma once

// The TZ values of tz_values.txt, which the whole-program zone tests read
// too (zone_whole.sh): each line's setting, its answer and its marks, with
// the placeholders and escapes of the file worked out.
#include "glibc_answers.hpp"

#include <cstddef>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace quorvel::oracle {

struct listed_value {
    std::string part;
    zone_env env;
    std::optional<std::string> answer; // a TZ, read with TZDIR unset
    bool differs = false;
    bool model = false;
    long long since = 1970; // the first year the answer holds
    std::string line;       // as written, for the messages
};

// What the placeholders stand for.
struct listed_places {
    std::string fixtures;
    std::string zoneinfo;
    int month; // the present UTC month, 1 to 12
};

inline std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

inline int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// \t, \n, \\ and \xHH as the bytes they stand for.
inline std::string unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char kind = text[++i];
        if (kind == 't')
            out += '\t';
        else if (kind == 'n')
            out += '\n';
        else if (kind == 'x' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 &&
                 hex_digit(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
            i += 2;
        } else
            out += kind;
    }
    return out;
}

// One placeholder's text: {fixtures}, {zoneinfo}, {month-1}, {month+1},
// {N*TEXT}; nullopt for any other.
inline std::optional<std::string> placeholder(const std::string& name,
                                              const listed_places& places) {
    if (name == "fixtures")
        return places.fixtures;
    if (name == "zoneinfo")
        return places.zoneinfo;
    if (name == "month-1")
        return std::to_string((places.month + 10) % 12 + 1);
    if (name == "month+1")
        return std::to_string(places.month % 12 + 1);
    const auto star = name.find('*');
    if (star == std::string::npos || star == 0 || name.find_first_not_of("0123456789") != star)
        return std::nullopt;
    std::string repeated;
    for (long count = std::stol(name.substr(0, star)); count > 0; --count)
        repeated += name.substr(star + 1);
    return repeated;
}

// A field of the file as the value it stands for; nullopt for (unset).
// `known` turns false on a placeholder the file does not define.
inline std::optional<std::string> field_value(const std::string& field, const listed_places& places,
                                              bool& known) {
    if (field == "(unset)")
        return std::nullopt;
    if (field == "(empty)")
        return std::string();
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto close = field.find('}', i);
        if (field[i] != '{' || close == std::string::npos) {
            text += field[i];
            continue;
        }
        const std::optional<std::string> standing =
            placeholder(field.substr(i + 1, close - i - 1), places);
        known = known && standing.has_value();
        text += standing.value_or("");
        i = close;
    }
    return unescaped(text);
}

inline bool uses_month(const std::string& line) {
    return line.find("{month") != std::string::npos;
}

// One line of the file; false when it is no value (a comment, a blank
// line) or cannot be read, which `bad` then says.
inline bool read_listed(const std::string& line, const listed_places& places, listed_value& value,
                        bool& bad) {
    bad = false;
    if (trimmed(line).empty() || trimmed(line)[0] == '#')
        return false;
    std::vector<std::string> fields;
    std::istringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, '|'))
        fields.push_back(trimmed(cell));
    bool known = true;
    value = listed_value{};
    value.line = line;
    bad = fields.size() != 5;
    if (bad)
        return false;
    value.part = fields[0];
    value.env = {field_value(fields[1], places, known), field_value(fields[2], places, known)};
    if (fields[3] != "-")
        value.answer = field_value(fields[3], places, known);
    std::istringstream marks(fields[4]);
    std::string mark;
    while (std::getline(marks, mark, ',')) {
        if (mark == "differs")
            value.differs = true;
        else if (mark == "model")
            value.model = true;
        else if (mark.rfind("since=", 0) == 0)
            value.since = std::stoll(mark.substr(6));
        else if (mark != "-" && mark != "closed-stdin")
            known = false;
    }
    // A difference is stated by its answer; the model is the answer itself.
    bad = !known || (value.differs && !value.answer) || (value.model && value.answer) ||
          (value.differs && value.model);
    return !bad;
}

// Every value of the file under `part`, a line with {month-1} or {month+1}
// once for each month; `unread` collects the lines that cannot be read.
inline std::vector<listed_value> listed_values(const std::string& file, const std::string& part,
                                               listed_places places,
                                               std::vector<std::string>& unread) {
    std::vector<listed_value> values;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const int months = uses_month(line) ? 12 : 1;
        for (int month = 1; month <= months; ++month) {
            if (months == 12)
                places.month = month;
            listed_value value;
            bool bad = false;
            if (read_listed(line, places, value, bad) && value.part == part)
                values.push_back(value);
            if (bad && month == 1)
                unread.push_back(line);
        }
    }
    return values;
}

} // namespace quorvel::oracle
