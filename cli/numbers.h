// Reading numbers from text and writing them back so that they read the same.
#ifndef ORMID_CLI_NUMBERS_H
#define ORMID_CLI_NUMBERS_H

#include <cstddef>
#include <string>
#include <vector>

namespace ormid_cli {

// A decimal number, "inf" or "-inf"; anything else (empty text, trailing
// characters, "nan", hexadecimal, out of range) is bad input named by `what`.
double parse_number(const std::string& text, const std::string& what);

// Whether parse_number would read `text` (out of range counts as a number).
bool is_number(const std::string& text);

// `text` as a message shows it: cut to a readable length, control
// characters as '?'.
std::string echoed(const std::string& text);

// The fields of a comma-separated text (an empty text has one empty field).
std::vector<std::string> split_fields(const std::string& text);

// An infinity code: a whole number from -1 to 2.
double parse_code(const std::string& text, const std::string& what);

// Comma-separated numbers (spaces around them allowed). An empty text is an
// empty list.
std::vector<double> parse_number_list(const std::string& text, const std::string& what);

// A whole number in [lowest, highest].
long long parse_whole(const std::string& text, const std::string& what, long long lowest,
                      long long highest);

// The shortest of %.15g, %.16g, %.17g that reads back as the same double;
// "nan", "inf", "-inf" otherwise.
std::string format_number(double x);

// The same text written to `out` (at least kNumberChars long); returns its
// length. No allocation, no second reading: fast enough for millions.
constexpr size_t kNumberChars = 32;
size_t format_number(double x, char* out);

// As format_number, but not-a-number and infinities become null (JSON has
// no such numbers).
std::string format_json_number(double x);

}  // namespace ormid_cli

#endif
