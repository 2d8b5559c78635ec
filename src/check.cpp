/*
 * Turns the arguments and a clock snapshot into an exit status and the text to print. check_window
 * reads the start bound and then the end bound through one argument cursor; the start's day
 * qualifier fixes the window's kind, which the end must repeat, so the start has to be read first.
 * window_verdict then decides, and print_report writes the one line; every rejection writes the
 * usage block instead. All text lands in an output_text, whose fixed buffer drops whatever does
 * not fit.
 */
#include "check.hpp"

#include "version.hpp"

#include <string.h>

namespace quorvel {

void output_text::append(const char* text) {
    append(text, strlen(text));
}

void output_text::append(const char* text, size_t length) {
    // size_ never passes capacity, so room cannot wrap: with 510 bytes held, a 5-byte append
    // copies 2 and fills the buffer, and later appends copy nothing.
    const size_t room = capacity - size_;
    const size_t taken = length < room ? length : room;
    memcpy(bytes_ + size_, text, taken);
    size_ += taken;
}

namespace {

// Like "%02d" for any int: the width of two counts a minus sign, so only
// 0 to 9 gain a leading zero.
void append_two_digits(output_text& out, int value) {
    // Twelve bytes hold the ten digits of INT_MIN and its sign.
    char digits[12];
    char* end = digits + sizeof digits;
    char* first = end;
    // Unsigned arithmetic keeps INT_MIN's magnitude representable.
    unsigned int magnitude =
        value < 0 ? 0U - static_cast<unsigned int>(value) : static_cast<unsigned int>(value);
    do {
        *--first = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    // 7 gives "07" and 123 stays "123", while -3 gives "-3" with no zero, since its sign already
    // fills the width of two.
    if (value < 0)
        *--first = '-';
    else if (end - first < 2)
        *--first = '0';
    out.append(first, static_cast<size_t>(end - first));
}

void append_clock(output_text& out, const char* label, const tm& time) {
    out.append(label);
    out.append("(");
    append_two_digits(out, time.tm_hour);
    out.append(":");
    append_two_digits(out, time.tm_min);
    out.append(")");
}

// The arguments not yet read; null past the last one.
class argument_cursor {
  public:
    // Starts at 1, past the program name in argv[0].
    argument_cursor(int argc, const char* const* argv) : next_(1), argc_(argc), argv_(argv) {}

    const char* peek() const { return next_ < argc_ ? argv_[next_] : nullptr; }
    void next() { ++next_; }

  private:
    int next_;
    int argc_;
    const char* const* argv_;
};

enum class bound_read { rejected, plain, qualified };

// Consumes one bound: an optional day qualifier, then its time of day. A
// missing argument is null, which neither parse accepts.
bound_read take_bound(argument_cursor& args, bound_role role, day_qualifier& kind, tm& bound) {
    const qualifier_parse qualifier = parse_day_qualifier(args.peek(), role, kind, bound);
    if (qualifier == qualifier_parse::failed)
        return bound_read::rejected;
    // Only an accepted qualifier uses up its argument; otherwise the same argument is read next as
    // the time, so both "08:00" and "DOW:1 08:00" work as a bound.
    if (qualifier == qualifier_parse::accepted)
        args.next();
    if (!parse_time_of_day(args.peek(), bound))
        return bound_read::rejected;
    args.next();
    return qualifier == qualifier_parse::accepted ? bound_read::qualified : bound_read::plain;
}

} // namespace

void print_usage(output_text& out) {
    out.append("Quorvel (Start Time(00:00-23:59)) (End Time(00:00-23:59))\n"
               "Return  0:Now is not between Start-Time and End-Time.\n"
               "        1:Now is between Start-Time and End-Time.\n"
               "       -1:Failed.\n"
               "quorvel version " QUORVEL_VERSION "\n"
               "Copyright (c) 2026 The Quorvel developers. MIT License.\n"
               "Documentation and bug reports: see the README that comes with quorvel.\n");
}

check_result reject(output_text& out) {
    print_usage(out);
    return check_result::failed;
}

void print_report(output_text& out, const tm& now, check_result verdict, const tm& start_time,
                  const tm& end_time) {
    append_clock(out, "Now", now);
    out.append(verdict == check_result::between ? " is " : " is not ");
    out.append("between ");
    append_clock(out, "Start-Time", start_time);
    out.append(" and ");
    append_clock(out, "End-Time", end_time);
    out.append(".\n");
}

check_result check_window(int argc, const char* const* argv, const tm* now, output_text& out) {
    // Fewer than two arguments after the program name cannot hold both bounds.
    if (now == nullptr || argc < 3)
        return reject(out);
    argument_cursor args(argc, argv);
    window bounds;
    if (take_bound(args, bound_role::start, bounds.kind, bounds.start_time) == bound_read::rejected)
        return reject(out);
    const bound_read end = take_bound(args, bound_role::end, bounds.kind, bounds.end_time);
    if (end == bound_read::rejected)
        return reject(out);
    // Recorded for window_verdict, which receives the whole window.
    bounds.end_qualified = end == bound_read::qualified;
    const check_result verdict = window_verdict(*now, bounds);
    print_report(out, *now, verdict, bounds.start_time, bounds.end_time);
    return verdict;
}

} // namespace quorvel
