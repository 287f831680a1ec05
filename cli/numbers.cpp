#include "cli/numbers.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "cli/bad_input.h"

namespace ormid_cli {

namespace {

std::string trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return std::string();
  size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

}  // namespace

double parse_number(const std::string& raw, const std::string& what) {
  std::string text = trimmed(raw);
  if (text.empty()) bad_input(what + ": a number is missing");
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  double x = std::strtod(begin, &end);
  if (end == begin || *end != '\0') bad_input(what + ": '" + text + "' is not a number");
  if (std::isnan(x)) bad_input(what + ": not-a-number is not accepted");
  // strtod reports overflow with ERANGE and +-HUGE_VAL; a written infinity
  // is fine, a finite number too large for a double is not.
  if (errno == ERANGE && std::isinf(x)) bad_input(what + ": '" + text + "' is out of range");
  return x;
}

std::vector<std::string> split_fields(const std::string& text) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    fields.push_back(text.substr(start, comma == std::string::npos ? comma : comma - start));
    if (comma == std::string::npos) return fields;
    start = comma + 1;
  }
}

std::vector<double> parse_number_list(const std::string& text, const std::string& what) {
  std::vector<double> values;
  if (trimmed(text).empty()) return values;
  for (const std::string& field : split_fields(text)) values.push_back(parse_number(field, what));
  return values;
}

double parse_code(const std::string& text, const std::string& what) {
  return static_cast<double>(parse_whole(text, what + " (infinity code)", -1, 2));
}

long long parse_whole(const std::string& text, const std::string& what, long long lowest,
                      long long highest) {
  double x = parse_number(text, what);
  if (x != std::floor(x) || std::isinf(x)) bad_input(what + ": '" + trimmed(text) + "' is not a whole number");
  if (x < static_cast<double>(lowest) || x > static_cast<double>(highest))
    bad_input(what + ": " + trimmed(text) + " is outside " + std::to_string(lowest) + ".." +
              std::to_string(highest));
  return static_cast<long long>(x);
}

std::string format_number(double x) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  char buffer[40];
  for (int digits = 15; digits <= 17; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, x);
    if (std::strtod(buffer, nullptr) == x) break;
  }
  return buffer;
}

std::string format_json_number(double x) {
  return std::isfinite(x) ? format_number(x) : std::string("null");
}

}  // namespace ormid_cli
