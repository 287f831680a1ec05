#include "cli/numbers.h"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/bad_input.h"

namespace ormid_cli {

namespace {

// Echoed text longer than this is cut: a message stays one readable line.
constexpr size_t kEchoLength = 40;

std::string trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return std::string();
  size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// strtod on a trimmed text: the value when the whole text is a decimal
// number or an infinity, else false. Hexadecimal numbers and not-a-number
// are no numbers here.
bool read_double(const std::string& text, double& x, bool& overflow) {
  if (text.empty() || text.find_first_of("xX") != std::string::npos) return false;
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  x = std::strtod(begin, &end);
  if (end == begin || end != begin + text.size() || std::isnan(x)) return false;
  // strtod reports overflow with ERANGE and +-HUGE_VAL; a written infinity
  // is fine, a finite number too large for a double is not.
  overflow = errno == ERANGE && std::isinf(x);
  return true;
}

}  // namespace

std::string echoed(const std::string& text) {
  std::string shown;
  for (char c : text.substr(0, kEchoLength)) {
    unsigned char u = static_cast<unsigned char>(c);
    shown.push_back(u < 0x20 || u == 0x7f ? '?' : c);
  }
  if (text.size() > kEchoLength) shown += "...";
  return shown;
}

double parse_number(const std::string& raw, const std::string& what) {
  std::string text = trimmed(raw);
  if (text.empty()) bad_input(what + ": a number is missing");
  double x = 0;
  bool overflow = false;
  if (!read_double(text, x, overflow)) {
    std::string lowered;
    for (char c : text) lowered.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (lowered.find("nan") != std::string::npos) bad_input(what + ": not-a-number is not accepted");
    if (lowered.find("0x") != std::string::npos)
      bad_input(what + ": '" + echoed(text) + "' is hexadecimal; write numbers in decimal");
    bad_input(what + ": '" + echoed(text) + "' is not a number");
  }
  if (overflow) bad_input(what + ": '" + echoed(text) + "' is out of range");
  return x;
}

bool is_number(const std::string& raw) {
  double x = 0;
  bool overflow = false;
  return read_double(trimmed(raw), x, overflow);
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
  if (x != std::floor(x) || std::isinf(x))
    bad_input(what + ": '" + echoed(trimmed(text)) + "' is not a whole number");
  if (x < static_cast<double>(lowest) || x > static_cast<double>(highest))
    bad_input(what + ": " + echoed(trimmed(text)) + " is outside " + std::to_string(lowest) +
              ".." + std::to_string(highest));
  return static_cast<long long>(x);
}

size_t format_number(double x, char* out) {
  if (std::isnan(x)) return static_cast<size_t>(std::snprintf(out, kNumberChars, "nan"));
  if (std::isinf(x)) return static_cast<size_t>(std::snprintf(out, kNumberChars, x > 0 ? "inf" : "-inf"));
  // Below the normal range a 15-digit decimal need not be the shortest
  // one padded: printf decides there (such values are rare).
  if (x != 0 && std::fabs(x) < DBL_MIN) {
    for (int digits = 15; digits <= 17; ++digits) {
      std::snprintf(out, kNumberChars, "%.*g", digits, x);
      if (std::strtod(out, nullptr) == x) break;
    }
    return std::strlen(out);
  }
  // The shortest decimal that reads back as x, in scientific form
  // "-d.ddde-xx"; then laid out as printf's %.Pg lays out the same digits,
  // with P = max(15, digits): the shortest of %.15g, %.16g, %.17g that
  // reads back as x has exactly these digits.
  char sci[32];
  auto done = std::to_chars(sci, sci + sizeof sci, x, std::chars_format::scientific);
  const char* p = sci;
  size_t length = 0;
  if (*p == '-') {
    out[length++] = '-';
    ++p;
  }
  char digits[20];
  int count = 0;
  for (; p < done.ptr && *p != 'e'; ++p)
    if (*p != '.') digits[count++] = *p;
  int exponent = 0;
  std::from_chars(p + 1 + (p[1] == '+'), done.ptr, exponent);
  if (digits[0] == '0') count = 1;  // zero: "0" or "-0"
  int precision = count > 15 ? count : 15;
  if (exponent < -4 || exponent >= precision) {
    out[length++] = digits[0];
    if (count > 1) {
      out[length++] = '.';
      for (int i = 1; i < count; ++i) out[length++] = digits[i];
    }
    out[length++] = 'e';
    out[length++] = exponent < 0 ? '-' : '+';
    int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude >= 100) out[length++] = static_cast<char>('0' + magnitude / 100);
    out[length++] = static_cast<char>('0' + magnitude / 10 % 10);
    out[length++] = static_cast<char>('0' + magnitude % 10);
  } else if (exponent < 0) {
    out[length++] = '0';
    out[length++] = '.';
    for (int i = -1; i > exponent; --i) out[length++] = '0';
    for (int i = 0; i < count; ++i) out[length++] = digits[i];
  } else {
    for (int i = 0; i <= exponent; ++i) out[length++] = i < count ? digits[i] : '0';
    if (count > exponent + 1) {
      out[length++] = '.';
      for (int i = exponent + 1; i < count; ++i) out[length++] = digits[i];
    }
  }
  out[length] = '\0';
  return length;
}

std::string format_number(double x) {
  char buffer[kNumberChars];
  return std::string(buffer, format_number(x, buffer));
}

std::string format_json_number(double x) {
  return std::isfinite(x) ? format_number(x) : std::string("null");
}

}  // namespace ormid_cli
