/*
 * Sorts the words of a subcommand into option values and positional words in one pass from left to
 * right. Values are stored as raw text under the long option name, and their meaning is left to
 * the callers of get.
 */
#include "cli/options.h"

#include <cstring>

#include "cli/bad_input.h"
#include "cli/numbers.h"

namespace ormid_cli {

Options::Options(const std::vector<std::string>& words, std::initializer_list<OptionDecl> declared) {
  bool options_ended = false;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (options_ended || word == "-" || word.size() < 2 || word[0] != '-') {
      positionals_.push_back(word);
      continue;
    }
    if (word == "--") {
      options_ended = true;
      continue;
    }
    std::string name = word;
    std::string inline_value;
    bool has_inline_value = false;
    size_t equals = word.find('=');
    // Only names with two dashes are split at the first "=", so "--a=b=c" has the value "b=c",
    // while "-n=3" is looked up whole.
    if (word.compare(0, 2, "--") == 0 && equals != std::string::npos) {
      name = word.substr(0, equals);
      inline_value = word.substr(equals + 1);
      has_inline_value = true;
    }
    const OptionDecl* decl = nullptr;
    for (const OptionDecl& candidate : declared) {
      if (name == candidate.name || (candidate.alias != nullptr && name == candidate.alias)) {
        decl = &candidate;
        break;
      }
    }
    if (decl == nullptr) bad_input("unknown option " + echoed(name) + " (see --help)");
    // Keying by the long name makes an alias and its long form count as the same option given
    // twice.
    std::string key = decl->name;
    if (values_.count(key) != 0) bad_input("option " + key + " is given twice");
    if (!decl->takes_value) {
      if (has_inline_value) bad_input("option " + key + " takes no value");
      // The empty text only makes has() true for the flag.
      values_[key] = std::string();
      continue;
    }
    if (has_inline_value) {
      values_[key] = inline_value;
    } else {
      // The next word is the value even when it starts with a dash, so that
      // "--lower -1,-2" reads as limits.
      if (i + 1 >= words.size()) bad_input("option " + key + " needs a value");
      values_[key] = words[++i];
    }
  }
}

// An option given with an empty value returns that empty text, not the fallback.
std::string Options::get(const std::string& name, const std::string& fallback) const {
  auto found = values_.find(name);
  return found == values_.end() ? fallback : found->second;
}

}  // namespace ormid_cli
