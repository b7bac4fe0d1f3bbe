// FieldList's text grows by exactly what each field adds, past every
// growth of its buffer, and a value taken from the list itself (Set) is
// copied whole.

#include <gtest/gtest.h>

#include <string>

#include "logfile/field_list.h"

using tarvune::FieldList;

TEST(FieldListGrowth, TextGrowsByWhatIsAdded) {
  FieldList list;
  std::size_t expected = 0;
  for (int i = 0; i < 2000; ++i) {
    const std::string name = "NAME" + std::to_string(i);
    const std::string value(static_cast<std::size_t>(i % 40), static_cast<char>('a' + i % 26));
    const std::string type = i % 3 == 0 ? "S" : "";
    list.Add(name, value, type);
    expected += name.size() + value.size() + type.size();
    ASSERT_EQ(list.TextSize(), expected) << i;
  }
  for (int i = 0; i < 2000; i += 97) {
    const FieldList::Field f = list.At(static_cast<std::size_t>(i));
    EXPECT_EQ(f.name, "NAME" + std::to_string(i));
    EXPECT_EQ(f.value, std::string(static_cast<std::size_t>(i % 40), static_cast<char>('a' + i % 26)));
    EXPECT_EQ(f.type, i % 3 == 0 ? "S" : "");
  }
  // A long value, and a value of the list's own text set under another name.
  const std::string big(100000, 'x');
  list.Add("BIG", big);
  list.Set("NAME1", list.Value("BIG"));
  EXPECT_EQ(list.Value("NAME1"), big);
  EXPECT_EQ(list.Value("BIG"), big);
}
