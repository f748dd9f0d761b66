#include "files/fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nox {
namespace {

std::vector<std::string> recordFields(std::string_view text) {
  RecordFieldReader reader(text);
  std::vector<std::string> fields;
  for (std::string field; reader.next(field);) fields.push_back(field);
  return fields;
}

std::vector<std::string> instructionFields(std::string_view text) {
  InstructionFieldReader reader(text);
  std::vector<std::string> fields;
  while (std::optional<std::string> field = reader.next()) fields.push_back(*field);
  return fields;
}

// The same text through both readers: where the header's table says they
// differ, and where it says they agree.
TEST(FieldReaders, DifferWhereTheTableSaysAndNowhereElse) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> record;
    std::vector<std::string> instruction;
  };
  const Case cases[] = {
      {"tabs are blanks to the records only", "\ta\t,b", {"a", "b"}, {"\ta\t", "b"}},
      {"a quote crosses a line end in the instructions only",
       "\"x\r\ny\",z",
       {"x", "y\"", "z"},
       {"x\r\ny", "z"}},
      {"a record cut inside its quote gives no field", "\"cut", {}, {"cut"}},
      {"Ctrl-Z ends both", "a\x1a,b", {"a"}, {"a"}},
      {"empty lines hold none, a comma promises one", "\r\n\r\na,\r\n", {"a", ""}, {"a", ""}},
      {"after a closing quote up to the comma is dropped",
       "\"q\" tail,  r  ",
       {"q", "r"},
       {"q", "r"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(recordFields(c.text), c.record) << c.what;
    EXPECT_EQ(instructionFields(c.text), c.instruction) << c.what;
  }
}

}  // namespace
}  // namespace nox
