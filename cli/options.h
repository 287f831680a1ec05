// The options of one subcommand: declared names, "--name value" or
// "--name=value", flags without a value, and the remaining positional words.
#ifndef ORMID_CLI_OPTIONS_H
#define ORMID_CLI_OPTIONS_H

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace ormid_cli {

struct OptionDecl {
  const char* name;   // long name, with its dashes: "--lower"
  const char* alias;  // short name ("-n") or nullptr
  bool takes_value;
};

class Options {
 public:
  // Unknown options, a missing value and an option given twice are bad
  // input. "--" ends the options; "-" alone is a positional word (stdin).
  Options(const std::vector<std::string>& words, std::initializer_list<OptionDecl> declared);

  bool has(const std::string& name) const { return values_.count(name) != 0; }
  // The value of `name`, or `fallback` when it was not given.
  std::string get(const std::string& name, const std::string& fallback = std::string()) const;
  const std::vector<std::string>& positionals() const { return positionals_; }

 private:
  std::map<std::string, std::string> values_;
  std::vector<std::string> positionals_;
};

}  // namespace ormid_cli

#endif
