#include "tests/support/child_process.h"

#include <string_view>

extern char** environ;

namespace nox::testing {

std::vector<std::string> environmentWith(const std::vector<std::string>& entries) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    bool replaced = false;
    for (const std::string& e : entries) {
      std::string_view name = std::string_view(e).substr(0, e.find('=') + 1);
      if (text.starts_with(name)) replaced = true;
    }
    if (!replaced) env.emplace_back(text);
  }
  env.insert(env.end(), entries.begin(), entries.end());
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> list;
  for (std::string& t : texts) list.push_back(t.data());
  list.push_back(nullptr);
  return list;
}

}  // namespace nox::testing
